#pragma once

#include <QTcpServer>

namespace corvane::runner {

// The server's listening socket. Qt's HTTP layer keeps a whole request in memory
// (twice, while it parses) before the server sees it, so this watches what each
// connection sends and answers 413 as soon as a body is known to pass its limit:
// from its Content-Length, or from the bytes that have come. The connection then
// stops being read and is closed once the client has had the answer.
class GuardedListener : public QTcpServer {
    Q_OBJECT
public:
    using QTcpServer::QTcpServer;

    // The server took the request the connection was sending: what comes next is a new one.
    static void requestTaken(QTcpSocket *socket);
    // The connection becomes a WebSocket, whose messages are no request bodies.
    static void release(QTcpSocket *socket);

protected:
    void incomingConnection(qintptr descriptor) override;
};

} // namespace corvane::runner
