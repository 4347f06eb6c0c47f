#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class QWebSocket;

namespace corvane::runner {

// "ws/events": every watcher gets the whole snapshot when it connects and again
// after changes. Bursts of changes are coalesced so that at most one message goes
// out per interval (50 ms: 20 messages a second).
//
// A watcher that does not read (a frozen application, a client that stopped) is sent
// nothing more while a message still waits for it: every message is the whole state,
// so once its queue has drained it gets the latest one and has missed nothing. What
// waits for a watcher is at most about one snapshot, however long it stops reading.
class EventChannel : public QObject {
    Q_OBJECT
public:
    using Snapshot = std::function<QByteArray()>;

    explicit EventChannel(Snapshot snapshot, QObject *parent = nullptr);

    // Takes ownership of the socket.
    void attach(QWebSocket *socket);
    // Something in the snapshot changed: publish it, coalesced.
    void changed();

    qsizetype watchers() const { return m_behind.size(); }

    static constexpr int intervalMs = 50;

private:
    void publish();
    // Sends the latest message to `socket` when nothing waits for it; else it is behind.
    void offer(QWebSocket *socket);

    Snapshot m_snapshot;
    // Each watcher, and whether it is owed the latest message.
    QHash<QWebSocket *, bool> m_behind;
    QString m_latest;
    QTimer m_timer;
    QElapsedTimer m_sinceLast;
};

} // namespace corvane::runner
