#pragma once

#include "runner/Api.h"
#include "runner/GuardedListener.h"
#include "runner/Pages.h"
#include "runner/Token.h"

#include <QAbstractHttpServer>
#include <QHash>
#include <QList>

#include <functional>
#include <memory>
#include <optional>

namespace corvane::runner {

class Runner;

// HTTP and WebSockets on one loopback port. Every request and WebSocket handshake
// must carry the bearer token; the runner's pages may instead carry the session
// cookie that "login" sets (and a page's own requests that change something must
// add the header "X-Corvane", which another site's page cannot send without asking).
class Server : public QAbstractHttpServer {
    Q_OBJECT
public:
    // Tests shorten the limits of connections that have not shown the key.
    Server(Runner &runner, Token token, ConnectionLimits limits = {}, QObject *parent = nullptr);

    // Listens on 127.0.0.1; the port, or 0 when it cannot.
    quint16 listenLocal(quint16 port);
    // Serves on a socket already listening on 127.0.0.1 that the runner inherited; the port,
    // or 0 when the descriptor is no such socket. The programs the runner starts do not
    // inherit it in turn.
    quint16 listenInherited(int descriptor);
    const Token &token() const { return m_token; }

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    // A reply in the order of the requests of its connection. A change is answered once it is
    // on the disk, and a request the same connection sent after it may be answered at once:
    // its reply waits for the one before.
    struct Answer {
        const QHttpServerRequest *request; // Qt keeps one a connection, for the connection's life
        std::optional<Reply> reply;
    };

    bool hasBearer(const QHttpServerRequest &request) const;
    bool hasPageSession(const QHttpServerRequest &request) const;
    void acceptWebSockets();
    void write(const QHttpServerRequest &request, QTcpSocket *socket, const Reply &reply);
    // The place of the next reply of the connection, filled by calling the function given.
    std::function<void(const Reply &)> answerLater(const QHttpServerRequest &request, QTcpSocket *socket);
    // Writes the replies at the head of the connection's queue that are ready.
    void writeReady(QTcpSocket *socket);
    quint16 serve(GuardedListener *listener);

    Runner &m_runner;
    // Each open connection's replies still to write; dropped with the connection.
    QHash<QTcpSocket *, QList<std::shared_ptr<Answer>>> m_answers;
    ConnectionLimits m_limits;
    Token m_token;
    Api m_api;
    Pages m_pages;
};

} // namespace corvane::runner
