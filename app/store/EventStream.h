#pragma once

#include "link/Endpoint.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <memory>

class QWebSocket;

namespace corvane {

// The runner's event channel "ws/events": one whole state per message. It
// hands every message on as bytes, in arrival order, and when the socket
// fails (or the reader gives it up) it opens a new one on the same endpoint
// after a fixed pause, for as long as it lives. Destroying it closes the
// socket with 1001 (going away) and stops everything.
class EventStream : public QObject {
    Q_OBJECT
public:
    EventStream(Endpoint endpoint, std::chrono::milliseconds reconnectDelay, QObject *parent = nullptr);
    ~EventStream() override;

    void start();
    // Stops reading the current socket (a message did not decode): it counts as dropped.
    void abandon();

signals:
    // One message: a text message's UTF-8 bytes or a binary message's bytes.
    void received(const QByteArray &message);
    // The socket failed or was abandoned; a new one opens after the pause.
    void dropped();

private:
    void open();
    void lose(QWebSocket *socket);

    Endpoint m_endpoint;
    std::unique_ptr<QWebSocket> m_socket;
    QTimer m_reopen;
};

} // namespace corvane
