// The update feed is read before anything in it is trusted: any bytes parse to a list of
// entries, each of which names a version.
#include "updates/FeedEntry.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto entries = corvane::FeedEntry::parse(QByteArrayView(data, qsizetype(size)));
    for (const corvane::FeedEntry &entry : entries) {
        if (entry.version.isEmpty())
            std::abort();
        entry.signedMessage();
    }
    return 0;
}
