#include "runner/DurableFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace corvane::runner {

namespace {

bool writeAll(int descriptor, QByteArrayView bytes)
{
    while (!bytes.isEmpty()) {
        const ssize_t written = ::write(descriptor, bytes.data(), size_t(bytes.size()));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes = bytes.sliced(written);
    }
    return true;
}

bool syncFolder(const QByteArray &folder)
{
    const int descriptor = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    const bool synced = ::fsync(descriptor) == 0;
    ::close(descriptor);
    return synced;
}

} // namespace

bool writeDurably(const QString &path, const QByteArray &contents, QString *error)
{
    const QByteArray target = QFile::encodeName(path);
    const QByteArray temporary = target + ".tmp";
    const auto fail = [&](const char *step) {
        const int code = errno;
        ::unlink(temporary.constData());
        if (error)
            *error = QStringLiteral("%1: %2").arg(QLatin1String(step), qt_error_string(code));
        return false;
    };

    // Left by a write that was cut short.
    ::unlink(temporary.constData());
    const int descriptor = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return fail("open");
    const bool written = writeAll(descriptor, contents) && ::fsync(descriptor) == 0;
    const int writeError = errno;
    // Some file systems report a failed write only when the file is closed.
    const bool closed = ::close(descriptor) == 0;
    if (!written) {
        errno = writeError;
        return fail("write");
    }
    if (!closed)
        return fail("close");
    if (::rename(temporary.constData(), target.constData()) != 0)
        return fail("rename");
    // Until the folder is synced, the rename may be lost while the older file it replaced is
    // already deemed gone: whoever drops what the file replaces must wait for this.
    if (!syncFolder(QFile::encodeName(QFileInfo(path).absolutePath()))) {
        const int code = errno;
        if (error)
            *error = QStringLiteral("fsync: %1").arg(qt_error_string(code));
        return false;
    }
    return true;
}

} // namespace corvane::runner
