// What /proc shows of another program, which that program writes (its name, its environment):
// any bytes give an answer, never a crash, and the answers keep their promises.
#include "runner/ProcessTable.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using corvane::runner::ProcessTable;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    if (const auto process = ProcessTable::parseStat(bytes); process && process->pid <= 0)
        std::abort();
    const QByteArray value = ProcessTable::valueIn(bytes, "CORVANE_TERMINAL");
    if (value.contains('\0') || (!value.isEmpty() && !bytes.contains(QByteArrayView("CORVANE_TERMINAL=" + value))))
        std::abort();
    return 0;
}
