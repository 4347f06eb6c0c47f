#include "runner/HomeLock.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace corvane::runner {

HomeLock::HomeLock(const QString &file)
{
    // Close-on-exec: a program that kept the descriptor would keep the home locked after the
    // runner is gone.
    m_descriptor = ::open(QFile::encodeName(file).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_descriptor < 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    int result;
    do
        result = ::flock(m_descriptor, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    if (result == 0) {
        m_outcome = Outcome::held;
        return;
    }
    m_outcome = errno == EWOULDBLOCK ? Outcome::taken : Outcome::failed;
    m_error = QString::fromLocal8Bit(std::strerror(errno));
    ::close(m_descriptor);
    m_descriptor = -1;
}

HomeLock::~HomeLock()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

} // namespace corvane::runner
