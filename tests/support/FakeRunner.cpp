/*
 * Serves scripted HTTP answers and WebSocket channels from inside the test process, driven by its
 * event loop. A request is recorded and announced, then checked for the token or the session
 * cookie, then answered from the scripts, the fallback or the defaults; write() turns the chosen
 * reply into bytes, silence or a closed connection. A handshake that is let through comes back in
 * acceptSockets(), which files the socket under the events or under its terminal's id. Pushes and
 * drops work from those lists, and forget() takes a socket out of them once it disconnects.
 */
#include "support/FakeRunner.h"

#include "runner/HttpMethod.h"
#include "runner/Pages.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTimer>
#include <QUrlQuery>
#include <QUuid>
#include <QWebSocket>

#include <algorithm>

namespace corvane::test {

namespace {

const QString eventsPath = QStringLiteral("ws/events");
const QString terminalPrefix = QStringLiteral("ws/term/");

// Kept encoded, so a "%2F" inside an id is not mistaken for a separator: "/ws/term/a%2Fb" becomes
// "ws/term/a%2Fb".
QString pathAsSent(const QUrl &url)
{
    QString path = url.path(QUrl::FullyEncoded);
    if (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    return path;
}

RecordedRequest record(const QHttpServerRequest &request)
{
    return {runner::methodName(request.method()), pathAsSent(request.url()), request.url().query(QUrl::FullyEncoded),
            request.headers(), request.body()};
}

// The query is no part of the key: a script for "GET api/state" answers that path whatever its
// query.
QString replyKey(const QByteArray &method, const QString &path)
{
    return QString::fromLatin1(method) + QLatin1Char(' ') + path;
}

using Status = QHttpServerResponder::StatusCode;

// The answer as it goes on the wire, for one written later than the request is handled (a
// responder reads the request, which lives only as long as its handling).
QByteArray onTheWire(const FakeReply &reply)
{
    QByteArray bytes = "HTTP/1.1 " + QByteArray::number(reply.status) + " Late\r\n";
    for (const auto &[name, value] : reply.headers)
        bytes += name + ": " + value + "\r\n";
    if (!reply.contentType.isEmpty())
        bytes += "Content-Type: " + reply.contentType + "\r\n";
    // The length is written even for an empty body, because the connection stays open and the
    // client needs it to know where the answer ends.
    bytes += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n\r\n";
    return bytes + reply.body;
}

} // namespace

// Tells a header sent with an empty value from one not sent, which header() cannot.
bool RecordedRequest::hasHeader(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// When a header comes more than once, the first one counts.
QByteArray RecordedRequest::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

QJsonObject RecordedRequest::json() const
{
    return QJsonDocument::fromJson(body).object();
}

FakeReply FakeReply::json(const QJsonValue &value, int status)
{
    // Whatever is not an array goes through toObject(), so a bare string or number is sent as {}.
    const QJsonDocument document = value.isArray() ? QJsonDocument(value.toArray()) : QJsonDocument(value.toObject());
    return raw(document.toJson(QJsonDocument::Compact), status, QByteArrayLiteral("application/json"));
}

FakeReply FakeReply::error(int status, const QString &text)
{
    return json(QJsonObject{{QStringLiteral("error"), text}}, status);
}

FakeReply FakeReply::raw(const QByteArray &body, int status, const QByteArray &contentType)
{
    FakeReply reply;
    reply.status = status;
    reply.body = body;
    reply.contentType = contentType;
    return reply;
}

FakeReply FakeReply::empty(int status)
{
    // No content type either: by that and the empty body write() knows to send the status alone.
    return raw({}, status, {});
}

FakeReply FakeReply::hang()
{
    // The 200 is never sent; write() looks at `hangs` before the status.
    FakeReply reply = empty(200);
    reply.hangs = true;
    return reply;
}

FakeReply FakeReply::drop()
{
    FakeReply reply = empty(200);
    reply.drops = true;
    return reply;
}

FakeRunner::FakeRunner(QString token, quint16 port, QObject *parent)
    : QAbstractHttpServer(parent)
    , m_token(std::move(token))
    , m_pageSession(QUuid::createUuid().toByteArray(QUuid::Id128))
{
    // Connected before listening starts, so the first upgrade already finds its slot. The session
    // id is made anew for each runner, so a cookie from another runner does not count here.
    connect(this, &QAbstractHttpServer::newWebSocketConnection, this, &FakeRunner::acceptSockets);
    // With port 0 the system picks a free one, and the result is the port really in use. It is 0
    // only on failure, which ends the program.
    m_port = listen(QHostAddress::LocalHost, port);
    if (m_port == 0)
        qFatal("the fake runner cannot listen on 127.0.0.1:%u", unsigned(port));
}

FakeRunner::FakeRunner(QString token, InheritedSocket socket, QObject *parent)
    : QAbstractHttpServer(parent)
    , m_token(std::move(token))
    , m_pageSession(QUuid::createUuid().toByteArray(QUuid::Id128))
{
    connect(this, &QAbstractHttpServer::newWebSocketConnection, this, &FakeRunner::acceptSockets);
    auto *listener = new QTcpServer(this);
    if (!listener->setSocketDescriptor(socket.descriptor))
        qFatal("the fake runner cannot serve on descriptor %d", socket.descriptor);
    // The descriptor already listens, so there is no listen() call to tell the port; the listener
    // is asked for it instead.
    bind(listener);
    m_port = listener->serverPort();
}

FakeRunner::~FakeRunner()
{
    // Sockets are children; abort them first so no signal reaches a half-destroyed runner.
    for (QWebSocket *socket : allSockets()) {
        socket->disconnect(this);
        socket->abort();
    }
}

QUrl FakeRunner::base() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port));
}

void FakeRunner::reply(const QByteArray &method, const QString &path, FakeReply reply)
{
    m_replies.insert(replyKey(method, path), std::move(reply));
}

QList<RecordedRequest> FakeRunner::requestsTo(const QByteArray &method, const QString &path) const
{
    QList<RecordedRequest> matching;
    for (const RecordedRequest &request : m_requests) {
        if (request.method == method && request.path == path)
            matching.append(request);
    }
    return matching;
}

bool FakeRunner::waitForAnswers() const
{
    // Requests leave at once through the application's one network manager, which owns each
    // reply until the caller deletes it; a step queued by the caller may still send one.
    return waitUntil([] {
        runQueued();
        const QList<QNetworkReply *> replies = Endpoint::network().findChildren<QNetworkReply *>();
        // With no reply at all this is true at once, as nothing is owed an answer.
        return std::all_of(replies.begin(), replies.end(),
                           [](const QNetworkReply *reply) { return reply->isFinished(); });
    });
}

void FakeRunner::pushSnapshot(const QJsonObject &snapshot)
{
    // Stored before it is sent, so a client that reacts by asking for "api/state" gets this same
    // snapshot. Without clients only the stored state changes.
    m_state = snapshot;
    pushEventText(QString::fromUtf8(QJsonDocument(snapshot).toJson(QJsonDocument::Compact)));
}

void FakeRunner::pushEventText(const QString &text)
{
    for (QWebSocket *client : std::as_const(m_eventClients))
        client->sendTextMessage(text);
}

int FakeRunner::terminalClientCount(const QString &id) const
{
    // value() gives an empty list for an unknown id and adds no entry for it.
    return int(m_terminalClients.value(id).size());
}

void FakeRunner::sendTerminalOutput(const QString &id, const QByteArray &bytes)
{
    for (QWebSocket *client : m_terminalClients.value(id))
        client->sendBinaryMessage(bytes);
}

void FakeRunner::sendTerminalText(const QString &id, const QString &text)
{
    for (QWebSocket *client : m_terminalClients.value(id))
        client->sendTextMessage(text);
}

void FakeRunner::dropSockets()
{
    // allSockets() builds a new list, so forget() can change the members' lists as sockets
    // disconnect without disturbing this loop.
    for (QWebSocket *socket : allSockets())
        socket->abort();
}

void FakeRunner::dropSockets(const QString &path)
{
    // The path is compared as sent: "ws/term/a%20b" here, where the terminal functions take the
    // decoded id "a b".
    for (QWebSocket *socket : allSockets())
        if (pathAsSent(socket->requestUrl()) == path)
            socket->abort();
}

bool FakeRunner::isAuthorised(const RecordedRequest &request) const
{
    if (request.header("Authorization") == QByteArrayLiteral("Bearer ") + m_token.toUtf8())
        return true;
    const QByteArray session = runner::Pages::cookieName + '=' + m_pageSession;
    // One header holds all cookies, as in "a=1; b=2"; the split leaves a space before the second,
    // hence the trimming before the comparison.
    const QList<QByteArray> cookies = request.header("Cookie").split(';');
    return std::any_of(cookies.begin(), cookies.end(),
                       [&session](const QByteArray &cookie) { return cookie.trimmed() == session; });
}

FakeReply FakeRunner::login(const RecordedRequest &request) const
{
    // The values are decoded before use: the token is compared in its plain form, and `next` goes
    // through safeNext() before it becomes the Location. The cookie set here is the very pair that
    // isAuthorised() looks for.
    const QUrlQuery query(request.query);
    if (query.queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded) != m_token)
        return FakeReply::raw(QByteArrayLiteral("La clave no es válida."), 401);
    FakeReply reply = FakeReply::raw({}, 302);
    reply.headers = {
        {"Location",
         runner::Pages::safeNext(query.queryItemValue(QStringLiteral("next"), QUrl::FullyDecoded)).toUtf8()},
        {"Set-Cookie", runner::Pages::cookieName + '=' + m_pageSession + "; Path=/; HttpOnly; SameSite=Strict"}};
    return reply;
}

bool FakeRunner::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    RecordedRequest received = record(request);
    // Recorded before any check, so requests() also holds the refused ones.
    m_requests.append(received);
    emit requestReceived(received);
    // Comes before the authorisation check, because a page has no cookie yet when it logs in.
    if (received.method == "GET" && received.path == QLatin1String("login")) {
        write(request, socket, login(received));
        return true;
    }
    if (!isAuthorised(received))
        return false; // missingHandler answers 401 and refuses any upgrade

    // "ws/term/" with no id after it is refused as well. A false from here ends in
    // missingHandler(), which answers 404 since the request is authorised.
    if (received.header("Upgrade").compare("websocket", Qt::CaseInsensitive) == 0) {
        // The server upgrades only when we return true and write nothing.
        return !m_socketsRefused
            && (received.path == eventsPath
                || (received.path.startsWith(terminalPrefix) && received.path.size() > terminalPrefix.size()));
    }

    // Empty until someone answers, which is not the same as an answer without a body: a scripted
    // 204 keeps the later steps from replacing it. The fallback is not asked when a script exists.
    std::optional<FakeReply> answer;
    if (const auto scripted = m_replies.constFind(replyKey(received.method, received.path));
        scripted != m_replies.cend())
        answer = *scripted;
    else if (m_fallback)
        answer = m_fallback(received);
    if (!answer && received.method == "GET" && received.path == QLatin1String("api/state"))
        answer = FakeReply::json(m_state);
    if (!answer && received.method == "PATCH" && received.path.startsWith(QLatin1String("api/agents/")))
        answer = FakeReply::empty();
    const FakeReply reply = answer.value_or(FakeReply::empty(404));
    write(request, socket, reply);
    // Emitted as soon as write() returns; a delayed reply has not left by then.
    emit requestAnswered(received, reply);
    return true;
}

void FakeRunner::write(const QHttpServerRequest &request, QTcpSocket *socket, const FakeReply &reply)
{
    // Nothing is written, yet handleRequest() still returns true, so the server does not answer in
    // its place.
    if (reply.hangs)
        return;
    if (reply.drops) {
        // Queued: the server still works with the socket until this handler returns.
        QTimer::singleShot(0, socket, [socket] { socket->abort(); });
        return;
    }
    if (reply.delay > std::chrono::milliseconds(0)) {
        // The bytes are made now, while the request is being handled. With the socket as context,
        // the timer does nothing if the client has gone and the socket is destroyed before the
        // delay is over.
        QTimer::singleShot(reply.delay, socket, [socket, bytes = onTheWire(reply)] { socket->write(bytes); });
        return;
    }
    QHttpServerResponder responder = makeResponder(request, socket);
    const auto status = static_cast<Status>(reply.status);
    if (!reply.headers.isEmpty()) {
        // Extra headers mean writing the answer piece by piece: status line, headers, then the
        // body. Type and length must be given by hand here, while the one-call forms below add
        // them.
        responder.writeStatusLine(status);
        for (const auto &[name, value] : reply.headers)
            responder.writeHeader(name, value);
        if (!reply.contentType.isEmpty())
            responder.writeHeader("Content-Type", reply.contentType);
        responder.writeHeader("Content-Length", QByteArray::number(reply.body.size()));
        responder.writeBody(reply.body);
    } else if (reply.body.isEmpty() && reply.contentType.isEmpty()) {
        responder.write(status);
    } else {
        responder.write(reply.body, reply.contentType, status);
    }
}

void FakeRunner::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    // A false from handleRequest() does not say why, so the authorisation is worked out again to
    // choose between the two answers.
    makeResponder(request, socket).write(isAuthorised(record(request)) ? Status::NotFound : Status::Unauthorized);
}

void FakeRunner::acceptSockets()
{
    // Several connections may be waiting when the signal comes, so the queue is emptied.
    while (hasPendingWebSocketConnections()) {
        // release() gives up the smart pointer's ownership, and the runner takes over as parent on
        // the next line.
        QWebSocket *socket = nextPendingWebSocketConnection().release();
        socket->setParent(this);
        const QString path = pathAsSent(socket->requestUrl());
        if (m_fallback) {
            // The fallback sees only the method and the path, without query or headers. Of its
            // answers only a drop matters here; with any other the socket stays open.
            RecordedRequest handshake;
            handshake.method = "GET";
            handshake.path = path;
            if (const std::optional<FakeReply> answer = m_fallback(handshake); answer && answer->drops) {
                // Dropped before it is listed or announced, so no count or signal shows it.
                // forget() is not connected yet, hence the deletion here.
                socket->abort();
                socket->deleteLater();
                continue;
            }
        }
        connect(socket, &QWebSocket::disconnected, this, [this, socket] { forget(socket); });
        if (path == eventsPath) {
            m_eventClients.append(socket);
            emit socketConnected(path);
            continue;
        }
        // handleRequest() lets through only the events path and terminal paths, so what is left
        // has an id: "ws/term/a%20b" gives "a b".
        const QString id = QUrl::fromPercentEncoding(path.mid(terminalPrefix.size()).toUtf8());
        m_terminalClients[id].append(socket);
        connect(socket, &QWebSocket::binaryMessageReceived, this, [this, id](const QByteArray &bytes) {
            // Stored before the signal, so a slot already finds the frame in terminalInput(). The
            // record is kept by id and outlives the socket.
            m_terminalInput[id].append(bytes);
            emit terminalInputReceived(id, bytes);
        });
        connect(socket, &QWebSocket::textMessageReceived, this, [this, id, socket](const QString &text) {
            m_terminalTexts[id].append(text);
            emit terminalTextReceived(id, text, socket);
        });
        // Announced last, when the socket is listed and its signals are connected, so a slot can
        // count it or send to it at once.
        emit socketConnected(path);
        emit terminalConnected(id, socket);
    }
}

void FakeRunner::forget(QWebSocket *socket)
{
    // The socket's kind is not known here, so it is removed from every list; where it is absent
    // nothing happens.
    m_eventClients.removeAll(socket);
    for (auto &clients : m_terminalClients)
        clients.removeAll(socket);
    // This runs inside the socket's own signal, so it may be deleted only once control is back in
    // the event loop.
    socket->deleteLater();
}

QList<QWebSocket *> FakeRunner::allSockets() const
{
    QList<QWebSocket *> sockets = m_eventClients;
    for (const auto &clients : m_terminalClients)
        sockets += clients;
    return sockets;
}

} // namespace corvane::test
