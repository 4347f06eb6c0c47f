// The runner's offer of folders to import is decoded before anything in it is shown: any
// bytes give a whole list or none, and every candidate in a list names its folder.
#include "updates/ImportCandidate.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto list = corvane::ImportCandidate::decodeList(QByteArrayView(data, qsizetype(size)));
    for (const corvane::ImportCandidate &candidate : list.value_or(QList<corvane::ImportCandidate>())) {
        for (const corvane::Account::Provider provider : candidate.providers)
            if (provider != corvane::Account::Provider::claude && provider != corvane::Account::Provider::codex)
                std::abort();
    }
    return 0;
}
