#include "runner/Journal.h"

#include <QFuture>
#include <QJsonDocument>
#include <QPromise>
#include <QThreadPool>

#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace corvane::runner {

Journal::Journal(QString path) : m_file(std::move(path))
{
    m_nextSync.setSingleShot(true);
    m_nextSync.setInterval(0);
    QObject::connect(&m_nextSync, &QTimer::timeout, &m_context, [this] { startSync(); });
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
    m_syncedSize = m_size;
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
    m_syncedSize = start;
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
    return true;
}

bool Journal::clear()
{
    // The sync under way, if any, now ends for nothing.
    ++m_round;
    m_nextSync.stop();
    QList<std::function<void(bool)>> saved = std::exchange(m_syncing, {}) + std::exchange(m_waiting, {});
    const bool emptied = open() && m_file.resize(0);
    if (emptied)
        m_size = 0;
    else
        qWarning("corvane-runner: cannot empty %s: %s", qPrintable(m_file.fileName()),
                 qPrintable(m_file.errorString()));
    m_syncedSize = m_size;
    // Told from the event loop, never from inside the save that called this.
    QMetaObject::invokeMethod(
        &m_context, [saved]() mutable { tell(saved, true); }, Qt::QueuedConnection);
    return emptied;
}

bool Journal::cutTo(qint64 size)
{
    if (!open() || !m_file.resize(size)) {
        qWarning("corvane-runner: cannot cut %s back: %s", qPrintable(m_file.fileName()),
                 qPrintable(m_file.errorString()));
        return false;
    }
    m_size = size;
    m_syncedSize = std::min(m_syncedSize, size);
    return true;
}

void Journal::sync(std::function<void(bool synced)> done)
{
    m_waiting.append(std::move(done));
    if (!m_inFlight)
        m_nextSync.start();
}

void Journal::startSync()
{
    if (m_inFlight || m_waiting.isEmpty())
        return;
    // A descriptor of its own, so the file may be cut or emptied meanwhile.
    const int descriptor = open() ? ::fcntl(m_file.handle(), F_DUPFD_CLOEXEC, 0) : -1;
    if (descriptor < 0)
        return synced(errno, m_round);
    m_inFlight = true;
    m_syncing = std::exchange(m_waiting, {});
    m_syncingSize = m_size;
    // Held by both sides: a thread-pool task is copied, and a promise cannot be.
    auto promise = std::make_shared<QPromise<int>>();
    promise->start();
    promise->future().then(&m_context, [this, round = m_round](int error) { synced(error, round); });
    QThreadPool::globalInstance()->start([promise, descriptor] {
        promise->addResult(::fdatasync(descriptor) == 0 ? 0 : errno);
        ::close(descriptor);
        promise->finish();
    });
}

void Journal::synced(int error, quint64 round)
{
    m_inFlight = false;
    if (round != m_round) {
        // clear() found its entries saved elsewhere and said so.
    } else if (error == 0) {
        m_syncedSize = m_syncingSize;
        tell(m_syncing, true);
    } else {
        qWarning("corvane-runner: cannot sync %s: %s", qPrintable(m_file.fileName()),
                 qPrintable(qt_error_string(error)));
        // What was not synced may or may not be on the disk, and was not acknowledged: it goes.
        cutTo(m_syncedSize);
        tell(m_syncing, false);
        tell(m_waiting, false);
    }
    if (!m_waiting.isEmpty())
        m_nextSync.start();
}

void Journal::tell(QList<std::function<void(bool)>> &waiters, bool synced)
{
    for (const auto &done : std::exchange(waiters, {}))
        done(synced);
}

} // namespace corvane::runner
