#include "runner/Journal.h"

#include <QJsonDocument>
#include <QThreadPool>

#include <fcntl.h>
#include <unistd.h>

namespace corvane::runner {

namespace {

constexpr int syncDelayMs = 1000;

} // namespace

Journal::Journal(QString path) : m_file(std::move(path))
{
    m_sync.setSingleShot(true);
    m_sync.setInterval(syncDelayMs);
    QObject::connect(&m_sync, &QTimer::timeout, [this] {
        if (!m_file.isOpen())
            return;
        // A descriptor of its own, so the file may be cleared or closed meanwhile.
        const int descriptor = ::fcntl(m_file.handle(), F_DUPFD_CLOEXEC, 0);
        if (descriptor < 0)
            return;
        QThreadPool::globalInstance()->start([descriptor] {
            ::fdatasync(descriptor);
            ::close(descriptor);
        });
    });
}

bool Journal::open()
{
    if (m_file.isOpen())
        return true;
    // Unbuffered: every write goes straight to the operating system.
    if (!m_file.open(QIODevice::ReadWrite | QIODevice::Append | QIODevice::Unbuffered)) {
        qWarning("corvane-runner: cannot open %s: %s", qPrintable(m_file.fileName()), qPrintable(m_file.errorString()));
        return false;
    }
    m_file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    m_size = m_file.size();
    return true;
}

std::optional<QList<QJsonObject>> Journal::recover(QString *error)
{
    QList<QJsonObject> entries;
    QByteArray bytes;
    if (open() && m_file.seek(0))
        bytes = m_file.readAll();
    if (!m_file.isOpen() || m_file.error() != QFileDevice::NoError) {
        *error = QStringLiteral("no puedo leer %1: %2").arg(m_file.fileName(), m_file.errorString());
        return std::nullopt;
    }
    qsizetype start = 0;
    for (qsizetype end = bytes.indexOf('\n'); end >= 0; start = end + 1, end = bytes.indexOf('\n', start)) {
        const QByteArrayView line(bytes.constData() + start, end - start);
        if (line.isEmpty())
            continue;
        const QJsonDocument document = QJsonDocument::fromJson(line.toByteArray());
        if (document.isObject()) {
            entries.append(document.object());
        } else {
            qWarning("corvane-runner: skipping an unreadable line of %s", qPrintable(m_file.fileName()));
            m_skippedLines = true;
        }
    }
    if (start < bytes.size()) {
        qWarning("corvane-runner: %s ends in a line cut short; it is dropped", qPrintable(m_file.fileName()));
        m_file.resize(start);
    }
    m_size = start;
    return entries;
}

bool Journal::append(const QJsonObject &entry)
{
    if (!open())
        return false;
    const QByteArray line = QJsonDocument(entry).toJson(QJsonDocument::Compact) + '\n';
    if (m_file.write(line) != line.size()) {
        qWarning("corvane-runner: cannot write %s: %s", qPrintable(m_file.fileName()),
                 qPrintable(m_file.errorString()));
        // No half line may stay for the next entry to be glued to.
        m_file.resize(m_size);
        return false;
    }
    m_size += line.size();
    syncSoon();
    return true;
}

bool Journal::clear()
{
    if (!open() || !m_file.resize(0)) {
        qWarning("corvane-runner: cannot empty %s: %s", qPrintable(m_file.fileName()),
                 qPrintable(m_file.errorString()));
        return false;
    }
    m_size = 0;
    m_sync.stop();
    return true;
}

void Journal::syncSoon()
{
    if (!m_sync.isActive())
        m_sync.start();
}

} // namespace corvane::runner
