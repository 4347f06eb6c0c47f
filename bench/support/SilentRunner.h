#pragma once

// A runner for a benchmark's Store that takes every connection (the cards' terminal streams)
// and never answers: the cards wait quietly, and the benchmark feeds their terminals itself.
#include "link/Endpoint.h"
#include "store/Store.h"

#include <QTcpServer>
#include <QTcpSocket>

namespace corvane::bench {

class SilentRunner : public QTcpServer {
public:
    explicit SilentRunner(Store &store)
    {
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            // A stream the card closed goes with its buffers: the benchmarks measure the window's
            // memory, and a runner's sockets live in another process.
            while (QTcpSocket *socket = nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        store.setEndpoint(
            Endpoint(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(serverPort())), QStringLiteral("token")));
    }
};

} // namespace corvane::bench
