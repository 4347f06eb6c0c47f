#pragma once

#include "link/Endpoint.h"
#include "support/Wait.h"

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

class QWebSocket;

namespace corvane::test {

// A request as the fake runner received it (WebSocket handshakes included, as "GET").
struct RecordedRequest {
    QByteArray method;
    QString path; // as sent (percent-encoded), without the leading "/"
    QString query; // as sent, without the "?"
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    bool hasHeader(const QByteArray &name) const;
    QByteArray header(const QByteArray &name) const; // case-insensitive; empty when absent
    QJsonObject json() const; // the body as an object; {} when not one
};

// What the fake runner answers to one method and path.
struct FakeReply {
    int status = 200;
    QByteArray body;
    QByteArray contentType = QByteArrayLiteral("application/json");
    bool hangs = false;
    bool drops = false;
    QList<QPair<QByteArray, QByteArray>> headers; // beyond the content's type and length
    // How long the answer takes to come, as from a runner that is slow to answer.
    std::chrono::milliseconds delay{0};

    // An object or an array.
    static FakeReply json(const QJsonValue &value, int status = 200);
    // {"error": text}
    static FakeReply error(int status, const QString &text);
    static FakeReply raw(const QByteArray &body, int status = 200,
                         const QByteArray &contentType = QByteArrayLiteral("text/plain"));
    static FakeReply empty(int status = 204);
    // No answer at all: the connection stays open and silent, as with a hung runner.
    static FakeReply hang();
    // No answer and the connection closed, as with a runner that died while answering.
    static FakeReply drop();
};

// An in-process runner on 127.0.0.1 that tests script: replies per method and path, the state
// pushed on "ws/events", terminal frames on "ws/term/<id>" in both directions. Every request
// and handshake is recorded. Requests without "Authorization: Bearer <token>" get 401 and
// their WebSocket upgrade is refused.
//
// Unscripted: the fallback answers when one is set and has an answer (see setFallback); else
// "GET api/state" answers the current state (see setState/pushSnapshot), a change of an agent
// ("PATCH api/agents/<id>": a frame the board stores, a name) 204 as a runner takes it, and any
// other request 404 with no body.
//
// Its pages open as the runner's do: "login?token=<token>&next=<path>" sets a session cookie and
// goes on to `next`; a request with that cookie counts as authorised like one with the token.
class FakeRunner : public QAbstractHttpServer {
    Q_OBJECT
public:
    // A socket already listening, handed over by the process that started this one.
    struct InheritedSocket {
        int descriptor;
    };

    // Listens on `port`, or on a free one when it is 0.
    explicit FakeRunner(QString token = QStringLiteral("fake-token"), quint16 port = 0, QObject *parent = nullptr);
    FakeRunner(QString token, InheritedSocket socket, QObject *parent = nullptr);
    ~FakeRunner() override;

    quint16 port() const { return m_port; }
    QUrl base() const; // http://127.0.0.1:<port>
    Endpoint endpoint() const { return Endpoint(base(), m_token); }
    const QString &token() const { return m_token; }
    void setToken(const QString &token) { m_token = token; }

    // Scripts the answer to `method` `path` (path as sent, without the leading "/"); it stays
    // until scripted again.
    void reply(const QByteArray &method, const QString &path, FakeReply reply);
    // Answers the authorised requests that nothing scripted; none leaves them to the defaults.
    using Fallback = std::function<std::optional<FakeReply>(const RecordedRequest &)>;
    void setFallback(Fallback fallback) { m_fallback = std::move(fallback); }

    const QList<RecordedRequest> &requests() const { return m_requests; }
    QList<RecordedRequest> requestsTo(const QByteArray &method, const QString &path) const;
    void clearRequests() { m_requests.clear(); }
    // Runs the work queued so far, then waits until every request the application has sent is
    // answered, so requests() holds them all: how a test shows that a step sent nothing (more)
    // without pausing for a fixed time. False when one is still unanswered at the deadline.
    bool waitForAnswers() const;

    // What "GET api/state" answers.
    void setState(const QJsonObject &state) { m_state = state; }
    const QJsonObject &state() const { return m_state; }
    // Sets the state and sends it as one text message to every "ws/events" client.
    void pushSnapshot(const QJsonObject &snapshot);
    // Sends any text (for instance one that does not decode) to every "ws/events" client.
    void pushEventText(const QString &text);
    int eventClientCount() const { return int(m_eventClients.size()); }
    // Every open WebSocket: event and terminal channels.
    int socketCount() const { return int(allSockets().size()); }

    // Terminal channel "ws/term/<id>".
    int terminalClientCount(const QString &id) const;
    void sendTerminalOutput(const QString &id, const QByteArray &bytes); // binary frame
    void sendTerminalText(const QString &id, const QString &text); // text frame (sizes)
    QList<QByteArray> terminalInput(const QString &id) const { return m_terminalInput.value(id); }
    QStringList terminalTexts(const QString &id) const { return m_terminalTexts.value(id); }

    // Aborts every open WebSocket without a closing handshake, as a crashed runner would.
    void dropSockets();
    // While refused, a WebSocket upgrade is answered 404 and no channel opens, as while the
    // runner's network is down.
    void setSocketsRefused(bool refused) { m_socketsRefused = refused; }
    // Aborts the open WebSockets of one path ("ws/events", "ws/term/<id>", as sent). While the
    // fallback answers a stream's handshake with FakeReply::drop(), that stream is aborted
    // again as soon as it opens: a stream that keeps dropping.
    void dropSockets(const QString &path);

signals:
    void requestReceived(const corvane::test::RecordedRequest &request);
    // After an authorised request that is no WebSocket handshake got `reply`.
    void requestAnswered(const corvane::test::RecordedRequest &request, const corvane::test::FakeReply &reply);
    void socketConnected(const QString &path);
    // After socketConnected, with the id decoded and the new client alone, for what only it is owed (a replay).
    void terminalConnected(const QString &id, QWebSocket *client);
    // A frame a client sent on "ws/term/<id>": its bytes (input), or a text (a size) with the
    // client that sent it, which alone is owed the answer.
    void terminalInputReceived(const QString &id, const QByteArray &bytes);
    void terminalTextReceived(const QString &id, const QString &text, QWebSocket *client);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    bool isAuthorised(const RecordedRequest &request) const;
    FakeReply login(const RecordedRequest &request) const;
    void write(const QHttpServerRequest &request, QTcpSocket *socket, const FakeReply &reply);
    void acceptSockets();
    void forget(QWebSocket *socket);
    QList<QWebSocket *> allSockets() const;

    QString m_token;
    quint16 m_port = 0;
    QByteArray m_pageSession;
    QHash<QString, FakeReply> m_replies; // keyed by "METHOD path"
    Fallback m_fallback;
    QList<RecordedRequest> m_requests;
    QJsonObject m_state;
    QList<QWebSocket *> m_eventClients;
    QHash<QString, QList<QWebSocket *>> m_terminalClients;
    QHash<QString, QList<QByteArray>> m_terminalInput;
    QHash<QString, QStringList> m_terminalTexts;
    bool m_socketsRefused = false;
};

} // namespace corvane::test
