#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QTimer>

#include <functional>

class QWebSocket;

namespace corvane::runner {

// "ws/events": every watcher gets the whole snapshot when it connects and again
// after changes. Bursts of changes are coalesced so that at most one message goes
// out per interval (50 ms: 20 messages a second).
class EventChannel : public QObject {
    Q_OBJECT
public:
    using Snapshot = std::function<QByteArray()>;

    explicit EventChannel(Snapshot snapshot, QObject *parent = nullptr);

    // Takes ownership of the socket.
    void attach(QWebSocket *socket);
    // Something in the snapshot changed: publish it, coalesced.
    void changed();

    qsizetype watchers() const { return m_sockets.size(); }

    static constexpr int intervalMs = 50;

private:
    void publish();

    Snapshot m_snapshot;
    QList<QWebSocket *> m_sockets;
    QTimer m_timer;
    QElapsedTimer m_sinceLast;
};

} // namespace corvane::runner
