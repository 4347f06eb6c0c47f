#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <fcntl.h>
#include <unistd.h>

namespace corvane::runner::test {

// While it lives, the file at `path`, held open by the runner, takes every write but never
// reaches the disk: each sync of it fails, as on a failing disk. The runner's descriptor of it
// is pointed at /dev/null, which cannot be synced; what is written meanwhile goes nowhere.
class FailingSync {
public:
    explicit FailingSync(const QString &path)
    {
        const QString target = QFileInfo(path).canonicalFilePath();
        const QDir descriptors(QStringLiteral("/proc/self/fd"));
        for (const QString &name : descriptors.entryList(QDir::Files | QDir::System)) {
            if (QFile::symLinkTarget(descriptors.filePath(name)) == target) {
                m_descriptor = name.toInt();
                break;
            }
        }
        if (m_descriptor < 0)
            return;
        m_kept = ::fcntl(m_descriptor, F_DUPFD_CLOEXEC, 0);
        const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        ::dup3(nowhere, m_descriptor, O_CLOEXEC);
        ::close(nowhere);
    }
    ~FailingSync()
    {
        if (m_descriptor < 0)
            return;
        ::dup3(m_kept, m_descriptor, O_CLOEXEC);
        ::close(m_kept);
    }
    FailingSync(const FailingSync &) = delete;
    FailingSync &operator=(const FailingSync &) = delete;

    bool holds() const { return m_descriptor >= 0; }

private:
    int m_descriptor = -1;
    int m_kept = -1;
};

} // namespace corvane::runner::test
