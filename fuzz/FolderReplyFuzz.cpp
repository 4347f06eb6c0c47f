// Any bytes a runner answers to a folder listing either give a list of paths or nothing.
#include "sheets/FolderReply.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto folders = corvane::decodeFolderReply(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (folders)
        (void)folders->join(QLatin1Char('\n'));
    return 0;
}
