/*
 * Serves HTTP requests and WebSocket handshakes on a loopback port. listenLocal() or
 * listenInherited() prepares a listener and serve() binds it; handleRequest() then checks size and
 * access and routes each request to the login, the API or the page. HTTP replies take a place in
 * their connection's queue through answerLater(), and writeReady() writes them in request order.
 * An authorised handshake skips the queue and ends in acceptWebSockets(), while one without the
 * token goes to missingHandler().
 */
#include "runner/Server.h"

#include "runner/EventChannel.h"
#include "runner/GuardedListener.h"
#include "runner/HttpMethod.h"
#include "runner/Json.h"
#include "runner/RequestLimits.h"
#include "runner/Runner.h"
#include "runner/RunnerLog.h"
#include "runner/TermChannel.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QPointer>
#include <QWebSocket>

#include <fcntl.h>
#include <sys/socket.h>

namespace corvane::runner {

namespace {

// Matches names without regard to case, as HTTP asks, and gives the first match, or an empty array
// when there is none.
QByteArray header(const QHttpServerRequest &request, QByteArrayView name)
{
    for (const auto &[key, value] : request.headers())
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

} // namespace

// m_token has to stay declared before m_pages, which is built from the member because the
// parameter has been moved from by then.
Server::Server(Runner &runner, Token token, ConnectionLimits limits, QObject *parent)
    : QAbstractHttpServer(parent)
    , m_runner(runner)
    , m_limits(limits)
    , m_token(std::move(token))
    , m_api(runner)
    , m_pages(runner, m_token)
{
    connect(this, &QAbstractHttpServer::newWebSocketConnection, this, &Server::acceptWebSockets);
}

quint16 Server::listenLocal(quint16 port)
{
    auto *listener = new GuardedListener(m_limits, this);
    if (!listener->listen(QHostAddress::LocalHost, port)) {
        qWarning("corvane-runner: %s", qPrintable(listener->errorString()));
        delete listener;
        return 0;
    }
    return serve(listener);
}

quint16 Server::listenInherited(int descriptor)
{
    int listening = 0;
    socklen_t size = sizeof listening;
    // SO_ACCEPTCONN is non-zero only for a socket that is listening; the call itself fails for a
    // descriptor that is closed or no socket.
    if (::getsockopt(descriptor, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) != 0 || !listening) {
        qWarning("corvane-runner: el descriptor %d no es un socket a la escucha", descriptor);
        return 0;
    }
    // It was left open across exec for this program only.
    ::fcntl(descriptor, F_SETFD, FD_CLOEXEC);
    // Listening again sets the length of its queue to the listener's.
    ::listen(descriptor, GuardedListener::backlog);
    auto *listener = new GuardedListener(m_limits, this);
    if (!listener->setSocketDescriptor(descriptor) || listener->serverAddress() != QHostAddress::LocalHost) {
        qWarning("corvane-runner: el descriptor %d no escucha en 127.0.0.1", descriptor);
        delete listener;
        return 0;
    }
    return serve(listener);
}

quint16 Server::serve(GuardedListener *listener)
{
    bind(listener);
    // Read back from the listener, because with port 0 the system picks the number.
    return listener->serverPort();
}

bool Server::hasBearer(const QHttpServerRequest &request) const
{
    return m_token.matchesBearer(header(request, "authorization"));
}

bool Server::hasPageSession(const QHttpServerRequest &request) const
{
    return m_pages.hasSession(header(request, "cookie"));
}

bool Server::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    const QStringList path = pathSegments(request.url());
    const QByteArray method = methodName(request.method());

    if (path.value(0) == QLatin1String("ws")) {
        // Authorised: upgrade without writing anything. Otherwise missingHandler answers 401.
        if (!hasBearer(request))
            return false;
        GuardedListener::release(socket);
        return true;
    }
    GuardedListener::requestTaken(socket);
    // The listener refuses most bodies over their limit before they are read
    // whole; this holds for those it could not follow.
    if (const BodyLimit limit = bodyLimit(method, path); request.body().size() > limit.bytes) {
        qCInfo(runnerLog) << "refused" << method << "/" + path.join(u'/') << "- body over its limit";
        write(request, socket, Reply::error(413, limit.message));
        return true;
    }
    // Comes before the access checks, since a page has no session until it has been here.
    if (path == QStringList{QStringLiteral("login")}) {
        write(request, socket, m_pages.login(request.query()));
        return true;
    }
    // The cookie is looked at only when there is no bearer token, so page is true just for
    // requests that rely on the session.
    const bool bearer = hasBearer(request);
    const bool page = !bearer && hasPageSession(request);
    if (bearer || page)
        GuardedListener::trust(socket);
    if (path.value(0) == QLatin1String("api")) {
        // A session alone is enough to read: a GET with the cookie passes, a POST with the cookie
        // but no X-Corvane gets 401, and a bearer token needs no such header.
        const bool pageMayChange = method == "GET" || !header(request, "x-corvane").isEmpty();
        if (!bearer && !(page && pageMayChange)) {
            qCInfo(runnerLog) << "refused" << method << "/" + path.join(u'/') << "- no valid key";
            write(request, socket, Reply::error(401, QStringLiteral("Falta la clave de acceso o no es válida.")));
            return true;
        }
        // mid(1) drops the leading "api", so /api/a/b reaches the API as [a, b].
        Api::Request call{method, path.mid(1), request.query(), request.body(), header(request, "content-type")};
        // answerLater() runs before handle() does, so the reply's place is taken in request order.
        // The method and path are captured by copy because the reply may come after this function
        // has returned.
        m_api.handle(call, [answer = answerLater(request, socket), method, path](const Reply &reply) {
            if (reply.status >= 400)
                qInfo("corvane-runner: %s /%s -> %d", method.constData(), qPrintable(excerpt(path.join(u'/'))),
                      reply.status);
            answer(reply);
        });
        return true;
    }
    if (path.isEmpty() && method == "GET") {
        write(request, socket,
              bearer || page ? m_pages.page(request.query())
                             : Reply::error(401, QStringLiteral("Falta la clave de acceso o no es válida.")));
        return true;
    }
    write(request, socket, Reply::error(404, QStringLiteral("No existe esa ruta.")));
    return true;
}

void Server::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    qCInfo(runnerLog) << "refused" << request.url().path() << "- no valid key";
    write(request, socket, Reply::error(401, QStringLiteral("Falta la clave de acceso o no es válida.")));
}

// Goes through the queue even though the reply is ready, so it cannot overtake an earlier one
// still pending on the connection.
void Server::write(const QHttpServerRequest &request, QTcpSocket *socket, const Reply &reply)
{
    answerLater(request, socket)(reply);
}

std::function<void(const Reply &)> Server::answerLater(const QHttpServerRequest &request, QTcpSocket *socket)
{
    // The entry stays when its queue runs empty, so each socket is connected only once. The
    // pointer serves just as a key to remove.
    if (!m_answers.contains(socket))
        connect(socket, &QObject::destroyed, this, [this, socket] { m_answers.remove(socket); });
    QList<std::shared_ptr<Answer>> &queue = m_answers[socket];
    auto answer = std::make_shared<Answer>(Answer{&request, std::nullopt});
    queue.append(answer);
    // The function may be called after the server or the socket is gone; the guarded pointers turn
    // that into no write at all. The shared Answer stays valid even when its queue has been
    // removed.
    return [server = QPointer<Server>(this), socket = QPointer<QTcpSocket>(socket), answer](const Reply &reply) {
        answer->reply = reply;
        if (server && socket)
            server->writeReady(socket);
    };
}

void Server::writeReady(QTcpSocket *socket)
{
    QList<std::shared_ptr<Answer>> &queue = m_answers[socket];
    // Stops at the first place still without a reply. With A pending and B answered nothing is
    // written; when A's reply arrives, both go out, A first.
    while (!queue.isEmpty() && queue.constFirst()->reply) {
        // The local pointer keeps the Answer alive once it is off the queue, as reply refers into
        // it.
        const std::shared_ptr<Answer> answer = queue.takeFirst();
        const Reply &reply = *answer->reply;
        QHttpServerResponder responder = makeResponder(*answer->request, socket);
        const auto status = static_cast<QHttpServerResponder::StatusCode>(reply.status);
        // The cookie is sent only together with a location; a reply without one leaves it out.
        if (!reply.location.isEmpty())
            responder.write(reply.body,
                            {{"Content-Type", reply.contentType},
                             {"Location", reply.location},
                             {"Set-Cookie", reply.cookie},
                             {"Cache-Control", "no-store"}},
                            status);
        else
            responder.write(reply.body, {{"Content-Type", reply.contentType}, {"Cache-Control", "no-store"}}, status);
    }
}

void Server::acceptWebSockets()
{
    // One signal may stand for several waiting connections, so the queue is emptied.
    while (hasPendingWebSocketConnections()) {
        // release() gives up the owning pointer, so each path below must hand the socket to a
        // channel or delete it.
        QWebSocket *socket = nextPendingWebSocketConnection().release();
        const QStringList path = pathSegments(socket->requestUrl());
        // The handshake was checked already; check it again where it is used.
        const bool authorised = m_token.matchesBearer(socket->request().rawHeader("Authorization"));
        if (authorised && path == QStringList{QStringLiteral("ws"), QStringLiteral("events")}) {
            m_runner.events().attach(socket);
            continue;
        }
        if (authorised && path.size() == 3 && path[0] == QLatin1String("ws") && path[1] == QLatin1String("term")) {
            if (Terminal *terminal = m_runner.terminal(path[2])) {
                TermChannel::attach(socket, terminal);
                continue;
            }
        }
        // Reached without a valid token, on an unknown path, or when no terminal has the id given.
        socket->close(QWebSocketProtocol::CloseCodePolicyViolated);
        socket->deleteLater();
    }
}

} // namespace corvane::runner
