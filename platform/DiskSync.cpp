#include "platform/DiskSync.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

namespace corvane::platform {

bool syncToDisk(const QString &path)
{
    // A folder is opened read-only like a file; fsync on it writes its entries.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

} // namespace corvane::platform
