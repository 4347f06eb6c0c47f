/*
 * Checks the HTTP calls and web sockets an Endpoint makes, by running them over local connections
 * against a FakeRunner. A test first sets the answer for a method and path, then runs the call
 * with runTask, which returns its result or throws, or with failureOf, which turns the outcome
 * into a message, "<ok>" for success. The runner records what it receives, and tests that loop
 * clear that record before the next round. Socket traffic arrives through the event loop, so its
 * effects are awaited with waitUntil before they are checked. The last test covers how errors are
 * worded for the user and what goes to the log.
 */
#include "link/Endpoint.h"
#include "link/DecodeError.h"
#include "link/LinkScope.h"
#include "link/RunnerError.h"
#include "support/FailureOf.h"
#include "support/FakeRunner.h"
#include "support/RunTask.h"

#include <QCoroWebSocket>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpServer>
#include <QWebSocket>

#include <gtest/gtest.h>

#include <optional>

using namespace corvane;
using corvane::test::failureOf;
using corvane::test::FakeReply;
using corvane::test::FakeRunner;
using corvane::test::runTask;
using corvane::test::waitUntil;

namespace {

// Text that is not a JSON object gives an empty object without an error, so a mistyped literal
// would compare as {}.
QJsonObject object(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

} // namespace

TEST(Endpoint, CallSendsTokenAndBodyWithoutAbsentEntries)
{
    FakeRunner runner;
    runner.reply("POST", "api/agents", FakeReply::json(object(R"({"id":"a1"})"), 201));

    // An entry without a value is left out of the JSON, while an explicit null inside a nested
    // object is sent: "model" is missing from the expected body but "kept" is there.
    const Body body{{"prompt", QStringLiteral("hola")},
                    {"model", std::nullopt},
                    {"count", 3},
                    {"nested", QJsonObject{{"kept", QJsonValue::Null}}}};
    const QJsonObject reply = runTask(runner.endpoint().call("POST", "api/agents", body));

    EXPECT_EQ(reply, object(R"({"id":"a1"})"));
    ASSERT_EQ(runner.requests().size(), 1);
    const auto &sent = runner.requests().first();
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.header("Authorization"), "Bearer fake-token");
    EXPECT_EQ(sent.header("Content-Type"), "application/json");
    EXPECT_EQ(sent.json(), object(R"({"prompt":"hola","count":3,"nested":{"kept":null}})"));
    EXPECT_FALSE(sent.body.contains('\n')) << "compact JSON";
}

TEST(Endpoint, BodyOfOnlyAbsentValuesIsAnEmptyObject)
{
    FakeRunner runner;
    runner.reply("PATCH", "api/settings", FakeReply::empty());
    runTask(runner.endpoint().call("PATCH", "api/settings", Body{{"a", std::nullopt}}));
    const auto &sent = runner.requests().first();
    // A body whose entries are all absent is still a body: it goes out as {} with its content
    // type, unlike a call made with no body at all.
    EXPECT_EQ(sent.body, "{}");
    EXPECT_EQ(sent.header("Content-Type"), "application/json");
}

TEST(Endpoint, WithoutBodyNothingIsUploadedWhateverTheMethod)
{
    FakeRunner runner;
    for (const QByteArray method : {"GET", "POST", "PUT", "PATCH", "DELETE"}) {
        SCOPED_TRACE(method.constData());
        // Without this, first() would go on returning the request of the first method.
        runner.clearRequests();
        runner.reply(method, "api/agents/a1/stop", FakeReply::empty());
        runTask(runner.endpoint().call(method, "api/agents/a1/stop"));
        ASSERT_EQ(runner.requests().size(), 1);
        EXPECT_EQ(runner.requests().first().method, method);
        EXPECT_FALSE(runner.requests().first().hasHeader("Content-Type"));
        EXPECT_TRUE(runner.requests().first().body.isEmpty());
    }
}

// A finished call lets go of its reply: none stays behind to outlive the runner that answered
// it, whatever the outcome.
TEST(Endpoint, ACallLeavesNoReplyBehind)
{
    FakeRunner runner;
    runner.reply("POST", "api/ok", FakeReply::empty());
    runner.reply("POST", "api/refused", FakeReply::error(409, QStringLiteral("No.")));
    runTask(runner.endpoint().call("POST", "api/ok"));
    EXPECT_EQ(failureOf(runner.endpoint().call("POST", "api/refused")), QStringLiteral("No."));
    // No answer is set for this path here; the fake runner has a state of its own to send.
    EXPECT_FALSE(runTask(runner.endpoint().fetchData("api/state")).isEmpty());
    // The network manager is the parent of the replies it creates, so a reply that has not been
    // deleted yet shows up among its children. The three calls above cover a success, a refusal
    // and a raw fetch.
    EXPECT_TRUE(Endpoint::network().findChildren<QNetworkReply *>().isEmpty());
}

TEST(Endpoint, CallRepliesAndRunnerErrors)
{
    struct Case {
        const char *name;
        FakeReply reply;
        QString outcome; // "<ok>" or the error's message
        QJsonObject object = {};
    };
    // A successful answer that is not a JSON object, such as an empty one, an array or plain text,
    // yields an empty object and no error. On failure the "error" entry is shown if it is text; a
    // number there, or a body that is not JSON, leaves only the status code.
    const Case cases[] = {
        {"object", FakeReply::json(object(R"({"a":1})")), "<ok>", object(R"({"a":1})")},
        {"204 without data", FakeReply::empty(204), "<ok>"},
        {"array", FakeReply::json(QJsonArray{1, 2}), "<ok>"},
        {"not JSON", FakeReply::raw("plain"), "<ok>"},
        {"error text", FakeReply::error(409, QStringLiteral("La rama ya existe.")),
         QStringLiteral("La rama ya existe.")},
        {"change the runner could not save",
         FakeReply::error(507, QStringLiteral("No pude guardar el cambio en el disco, así que no lo apliqué.")),
         QStringLiteral("No pude guardar el cambio en el disco, así que no lo apliqué.")},
        {"error not text", FakeReply::json(object(R"({"error":5})"), 500), QStringLiteral("Corvane respondió 500.")},
        {"error in plain text", FakeReply::raw("boom", 500), QStringLiteral("Corvane respondió 500.")},
        {"redirect is not success", FakeReply::empty(304), QStringLiteral("Corvane respondió 304.")},
    };
    FakeRunner runner;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        runner.reply("POST", "api/x", c.reply);
        // Stays empty when the call throws, which is what the failing cases expect by default.
        QJsonObject received;
        // The coroutine uses the captures of a temporary lambda, which lives only until the end of
        // this statement. That is enough because failureOf runs the task to its end first; a task
        // kept for later would read captures that are gone.
        const QString outcome = failureOf(
            [&]() -> QCoro::Task<> { received = co_await runner.endpoint().call("POST", "api/x"); }());
        EXPECT_EQ(outcome, c.outcome);
        EXPECT_EQ(received, c.object);
    }
}

TEST(Endpoint, UnknownPathAndWrongTokenAreStatusMessages)
{
    FakeRunner runner;
    // No answer is set for this path, so the runner replies 404.
    EXPECT_EQ(failureOf(runner.endpoint().call("GET", "api/nothing")), QStringLiteral("Corvane respondió 404."));
    EXPECT_EQ(failureOf(Endpoint(runner.base(), "wrong").call("GET", "api/state")),
              QStringLiteral("Corvane respondió 401."));
}

TEST(Endpoint, TransportFailureCarriesThePlatformText)
{
    // Listening without a port number makes the system pick a free one. Closing the server again
    // leaves an address where nothing listens, so the connection is refused at once.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const Endpoint endpoint(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort())), "t");
    closed.close();

    try {
        runTask(endpoint.call("GET", "api/state"));
        FAIL() << "a refused connection must throw";
    } catch (const TransportError &error) {
        EXPECT_EQ(error.code(), QNetworkReply::ConnectionRefusedError);
        EXPECT_FALSE(error.message().isEmpty());
        // A transport error already carries a text for the user, which userMessage passes on
        // unchanged.
        EXPECT_EQ(userMessage(error), error.message());
    }
}

// A runner that takes a request and never answers fails it at the time-out as not answering in
// time: the user cancelled nothing (the network layer reports its own time-out as a cancel).
TEST(Endpoint, ARequestThatTimesOutSaysTheRunnerDidNotAnswer)
{
    FakeRunner runner;
    runner.reply("POST", "api/agents/a1/order", FakeReply::hang());
    // Builds the request by hand instead of using call(), because the time-out has to be cut to
    // 200 ms before it is sent; the default is a minute.
    RunnerRequest request = runner.endpoint().request(QStringLiteral("api/agents/a1/order"), "POST");
    request.http.setTransferTimeout(200);
    try {
        runTask(request.exchange(QByteArrayLiteral("{}")));
        FAIL() << "an unanswered request must throw";
    } catch (const TransportError &error) {
        EXPECT_EQ(error.code(), QNetworkReply::TimeoutError);
        EXPECT_EQ(error.message(), QStringLiteral("Corvane no respondió a tiempo."));
    }
}

// The network layer resends a request whose connection closed before the answer. A request that
// changes something must reach the runner once: a second "create" or "order" is a second one.
TEST(Endpoint, AChangeGoesOutOnceWhenTheConnectionDrops)
{
    struct Case {
        QByteArray method;
        std::optional<Body> body;
    };
    // Covers changes with and without a body, since both must go out only once.
    const Case cases[] = {
        {"POST", std::nullopt},
        {"POST", Body{{"text", QStringLiteral("hola")}}},
        {"PATCH", Body{{"name", QStringLiteral("b")}}},
        {"PUT", Body{{"name", QStringLiteral("b")}}},
        {"DELETE", std::nullopt},
    };
    FakeRunner runner;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.method.constData());
        runner.clearRequests();
        runner.reply(c.method, "api/agents/f2/stop", FakeReply::drop());
        try {
            runTask(runner.endpoint().call(c.method, "api/agents/f2/stop", c.body));
            FAIL() << "a dropped connection must throw";
        } catch (const TransportError &error) {
            EXPECT_EQ(error.code(), QNetworkReply::RemoteHostClosedError);
            EXPECT_FALSE(error.message().isEmpty());
        }
        // The count is taken after waitForAnswers(), because a resent copy could reach the runner
        // after the call has already failed.
        ASSERT_TRUE(runner.waitForAnswers());
        EXPECT_EQ(runner.requestsTo(c.method, "api/agents/f2/stop").size(), 1);
    }
    // Replaces the dropping answer on the same path, to show that the earlier failures do not
    // block later calls.
    runner.reply("POST", "api/agents/f2/stop", FakeReply::empty());
    EXPECT_EQ(failureOf(runner.endpoint().call("POST", "api/agents/f2/stop")), "<ok>") << "the next call goes out";
}

// What an endpoint made within a connection starts ends with that connection: a request under
// way is aborted, a socket closed, and a request asked for later never leaves.
TEST(Endpoint, EverythingStartedWithinAConnectionEndsWithIt)
{
    FakeRunner runner;
    runner.reply("POST", "api/agents/a1/order", FakeReply::hang());
    // Stands for one connection: endpoints made within it share it, and end() stops what they
    // started.
    const auto scope = std::make_shared<LinkScope>();
    const Endpoint endpoint = runner.endpoint().within(scope);
    EXPECT_EQ(endpoint, runner.endpoint().within(scope));
    EXPECT_NE(endpoint, runner.endpoint()) << "equal only within the same connection";

    // A QCoro task starts running as soon as it is created, so the request leaves now although its
    // result is read only after the scope has ended.
    QCoro::Task<QJsonObject> order = endpoint.call("POST", "api/agents/a1/order");
    const RunnerSocket events = endpoint.socket(QStringLiteral("ws/events"));
    events.open();
    // Both the request and the socket must have reached the runner before the scope ends;
    // otherwise the test would not show that work under way is stopped.
    ASSERT_TRUE(waitUntil(
        [&] { return runner.eventClientCount() == 1 && !runner.requestsTo("POST", "api/agents/a1/order").isEmpty(); }));
    EXPECT_FALSE(endpoint.isAbandoned());

    scope->end();
    EXPECT_TRUE(endpoint.isAbandoned());
    // The aborted request is reported as Abandoned, not as a transport error, so callers can tell
    // an ended connection from a failed one.
    EXPECT_THROW(runTask(std::move(order)), Abandoned);
    EXPECT_TRUE(waitUntil([&] { return runner.eventClientCount() == 0; }));
    // The socket may still be closing at this point, so only the connected state is ruled out.
    EXPECT_NE(events.socket->state(), QAbstractSocket::ConnectedState);

    // Empties the record, so that a request found later can only have come from the calls below.
    runner.clearRequests();
    EXPECT_THROW(runTask(endpoint.call("GET", "api/state")), Abandoned);
    const RunnerSocket late = endpoint.socket(QStringLiteral("ws/events"));
    // Opening a socket within an ended scope does nothing: the socket stays unconnected and no
    // handshake reaches the runner.
    late.open();
    ASSERT_TRUE(runner.waitForAnswers());
    EXPECT_TRUE(runner.requests().isEmpty());
    EXPECT_EQ(late.socket->state(), QAbstractSocket::UnconnectedState);
}

// A reply is read up to the size of the largest event message, like the runner's state.
TEST(Endpoint, RepliesAreReadUpToSixteenMebibytes)
{
    FakeRunner runner;
    // The brackets and quotes add four bytes, so the whole text is exactly maxMessageSize long and
    // still valid JSON.
    const QByteArray largest = "[\"" + QByteArray(Endpoint::maxMessageSize - 4, 'x') + "\"]";
    runner.reply("GET", "api/state", FakeReply::raw(largest, 200, "application/json"));
    EXPECT_EQ(failureOf(runner.endpoint().call("GET", "api/state")), "<ok>");
    EXPECT_EQ(runTask(runner.endpoint().fetchData("api/state")).size(), Endpoint::maxMessageSize);

    // The added blank keeps the JSON valid, so the size alone, one byte over the limit, can cause
    // the failure.
    runner.reply("GET", "api/state", FakeReply::raw(largest + ' ', 200, "application/json"));
    const QString tooLarge = QStringLiteral("Corvane envió una respuesta demasiado grande.");
    EXPECT_EQ(failureOf(runner.endpoint().call("GET", "api/state")), tooLarge);
    EXPECT_EQ(failureOf(runner.endpoint().fetchData("api/state")), tooLarge);
}

TEST(Endpoint, FetchDecodesSuccessAndIgnoresErrorTexts)
{
    FakeRunner runner;
    // Stands in for a real decoder: it turns the bytes into a value or throws an exception of its
    // own.
    const auto countItems = [](const QByteArray &data) {
        const QJsonDocument document = QJsonDocument::fromJson(data);
        if (!document.isArray())
            throw std::runtime_error("not a list");
        return document.array().size();
    };

    runner.reply("GET", "api/import", FakeReply::json(QJsonArray{1, 2, 3}));
    EXPECT_EQ(runTask(runner.endpoint().fetch("api/import", countItems)), 3);
    EXPECT_FALSE(runner.requests().first().hasHeader("Content-Type"));

    // The decoder's own failure comes through as it was thrown.
    runner.reply("GET", "api/import", FakeReply::json(object("{}")));
    try {
        runTask(runner.endpoint().fetch("api/import", countItems));
        ADD_FAILURE() << "an object is not a list";
    } catch (const std::runtime_error &error) {
        EXPECT_STREQ(error.what(), "not a list");
    }

    // Unlike call(), fetch() does not use the runner's error text: "No hay nada." is sent, but the
    // message holds only the status.
    runner.reply("GET", "api/import", FakeReply::error(404, QStringLiteral("No hay nada.")));
    EXPECT_EQ(failureOf(runner.endpoint().fetch("api/import", countItems)), QStringLiteral("Corvane respondió 404."));
}

TEST(Endpoint, PathPrefixIsKeptForRequestsAndSockets)
{
    FakeRunner runner;
    // A base path must give the same addresses with and without its closing slash.
    for (const char *prefix : {"/pre/", "/pre"}) {
        SCOPED_TRACE(prefix);
        runner.clearRequests();
        QUrl base = runner.base();
        base.setPath(QString::fromLatin1(prefix));
        const Endpoint endpoint(base, runner.token());
        // The answer is set under the full path, so a request that lost the prefix would not find
        // it.
        runner.reply("GET", "pre/api/state", FakeReply::json(object(R"({"ok":true})")));
        EXPECT_EQ(runTask(endpoint.call("GET", "api/state")), object(R"({"ok":true})"));
        EXPECT_EQ(runner.requests().first().path, "pre/api/state");
        EXPECT_EQ(endpoint.socket("ws/events").handshake.url(),
                  QUrl(QStringLiteral("ws://127.0.0.1:%1/pre/ws/events").arg(runner.port())));
    }
}

TEST(Endpoint, AddressesAndSocketSchemes)
{
    struct Case {
        const char *base;
        const char *path;
        const char *http;
        const char *socket;
    };
    // The socket address differs only in its scheme: http becomes ws and https becomes wss. Base
    // and path are joined by exactly one slash, whether both, one or neither brings it. In the
    // last row %2F is kept and not escaped again to %252F, while the bare space becomes %20.
    const Case cases[] = {
        {"http://h:1", "api/state", "http://h:1/api/state", "ws://h:1/api/state"},
        {"https://h/", "ws/events", "https://h/ws/events", "wss://h/ws/events"},
        {"https://h/a%20b/", "/api/state", "https://h/a%20b/api/state", "wss://h/a%20b/api/state"},
        // A path never carries a query or fragment; existing escapes are kept.
        {"http://h", "api/x?y=1#z", "http://h/api/x%3Fy=1%23z", "ws://h/api/x%3Fy=1%23z"},
        {"http://h", "api/a%2Fb c", "http://h/api/a%2Fb%20c", "ws://h/api/a%2Fb%20c"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.base);
        const Endpoint endpoint(QUrl(QString::fromLatin1(c.base)), "t");
        // The default form of toString() decodes some escapes, such as %20, and would hide the
        // differences this test looks for.
        EXPECT_EQ(endpoint.request(c.path, "GET").http.url().toString(QUrl::FullyEncoded), c.http);
        EXPECT_EQ(endpoint.socket(c.path).handshake.url().toString(QUrl::FullyEncoded), c.socket);
    }
}

TEST(Endpoint, RequestCarriesMethodTimeoutAndToken)
{
    // Nothing is sent in this test; the built request is only inspected.
    const Endpoint endpoint(QUrl("http://127.0.0.1:9"), "secret");
    const RunnerRequest request = endpoint.request("api/state", "DELETE");
    EXPECT_EQ(request.method, "DELETE");
    EXPECT_EQ(request.http.transferTimeout(), 60000);
    EXPECT_EQ(request.http.rawHeader("Authorization"), "Bearer secret");
    // The content type is added only when a body is sent, so a newly built request does not have
    // it yet.
    EXPECT_FALSE(request.http.hasRawHeader("Content-Type"));
}

TEST(Endpoint, SegmentKeepsAnyIdInOnePathSegment)
{
    FakeRunner runner;
    // Holds characters that would split the path or start a query or fragment, dot segments,
    // non-ASCII letters, and percent signs both alone and as part of what looks like an escape.
    const QString ids[] = {"a/b", "a?b=1", "a#b", "..", ".", "a..b", "un agente", "ñandú/日本", "50%", "a%2Fb"};
    for (const QString &id : ids) {
        SCOPED_TRACE(id.toStdString());
        runner.clearRequests();
        // The outcome does not matter here; failureOf keeps a failed call from ending the test,
        // and the recorded request is what gets checked.
        failureOf(runner.endpoint().call("POST", "api/agents/" + Endpoint::segment(id) + "/stop"));
        ASSERT_EQ(runner.requests().size(), 1);
        const auto &sent = runner.requests().first();
        EXPECT_TRUE(sent.query.isEmpty());
        const QStringList segments = sent.path.split('/');
        // The path is api/agents/<id>/stop. A slash left bare in the id would make five segments,
        // and a dot segment that took effect would leave fewer than four.
        ASSERT_EQ(segments.size(), 4) << sent.path.toStdString();
        EXPECT_EQ(segments[0], "api");
        EXPECT_EQ(segments[3], "stop");
        // Decoding once must give the id back. For "a%2Fb" that holds only if its percent sign was
        // escaped too; otherwise the result would be "a/b".
        const QString decoded = QUrl::fromPercentEncoding(segments[2].toUtf8());
        // Only these two ids may come back changed; "a..b" is not a dot segment and has to survive
        // as it is.
        if (id == "." || id == "..")
            EXPECT_NE(decoded, id) << "a dot segment would climb the path";
        else
            EXPECT_EQ(decoded, id);
    }
}

TEST(Endpoint, SocketHandshakeCarriesTheSameAuthorisation)
{
    FakeRunner runner;
    const Endpoint endpoint = runner.endpoint();
    RunnerSocket events = endpoint.socket("ws/events");
    EXPECT_EQ(events.socket->maxAllowedIncomingMessageSize(), 16 * 1024 * 1024);
    ASSERT_TRUE(runTask(qCoro(events.socket.get()).open(events.handshake)));
    // The client can finish its handshake before the runner has counted the socket, so the count
    // is awaited and not read at once.
    ASSERT_TRUE(waitUntil([&] { return runner.eventClientCount() == 1; }));

    const auto handshake = runner.requestsTo("GET", "ws/events");
    ASSERT_EQ(handshake.size(), 1);
    EXPECT_EQ(handshake.first().header("Authorization"),
              endpoint.request("api/state", "GET").http.rawHeader("Authorization"));

    QString received;
    // Connected before the message is pushed, because a signal sent earlier would be lost.
    QObject::connect(events.socket.get(), &QWebSocket::textMessageReceived,
                     [&](const QString &text) { received = text; });
    runner.pushSnapshot(object(R"({"agents":[]})"));
    ASSERT_TRUE(waitUntil([&] { return !received.isEmpty(); }));
    EXPECT_EQ(object(received.toUtf8().constData()), object(R"({"agents":[]})"));
}

TEST(Endpoint, SocketWithWrongTokenIsRefused)
{
    FakeRunner runner;
    RunnerSocket events = Endpoint(runner.base(), "wrong").socket("ws/events");
    // A refused handshake makes open() return false; it does not throw.
    EXPECT_FALSE(runTask(qCoro(events.socket.get()).open(events.handshake)));
    EXPECT_EQ(runner.eventClientCount(), 0);
}

TEST(Endpoint, SocketTakesMessagesUpToSixteenMebibytes)
{
    FakeRunner runner;
    RunnerSocket events = runner.endpoint().socket("ws/events");
    ASSERT_TRUE(runTask(qCoro(events.socket.get()).open(events.handshake)));
    ASSERT_TRUE(waitUntil([&] { return runner.eventClientCount() == 1; }));

    qsizetype receivedSize = 0;
    bool closed = false;
    QObject::connect(events.socket.get(), &QWebSocket::textMessageReceived,
                     [&](const QString &text) { receivedSize = text.size(); });
    QObject::connect(events.socket.get(), &QWebSocket::disconnected, [&] { closed = true; });

    // Each 'x' is one byte in UTF-8, so the number of characters equals the message size that the
    // limit applies to.
    runner.pushEventText(QString(Endpoint::maxMessageSize, QLatin1Char('x')));
    ASSERT_TRUE(waitUntil([&] { return receivedSize > 0; }, std::chrono::seconds(15)));
    EXPECT_EQ(receivedSize, Endpoint::maxMessageSize);

    runner.pushEventText(QString(Endpoint::maxMessageSize + 1, QLatin1Char('x')));
    EXPECT_TRUE(waitUntil([&] { return closed; }, std::chrono::seconds(15)));
    // The message that was one byte too long closed the socket and was never delivered, so the
    // size is still that of the first.
    EXPECT_EQ(receivedSize, Endpoint::maxMessageSize);
}

TEST(Endpoint, TerminalSocketCarriesFramesBothWaysUntilDropped)
{
    FakeRunner runner;
    // The id holds a non-ASCII letter, a space and a slash. The socket path carries it escaped
    // while the runner is asked for it in plain form, so finding the client shows that it arrived
    // whole.
    const QString id = QStringLiteral("sesión 1/b");
    RunnerSocket terminal = runner.endpoint().socket("ws/term/" + Endpoint::segment(id));
    ASSERT_TRUE(runTask(qCoro(terminal.socket.get()).open(terminal.handshake)));
    ASSERT_TRUE(waitUntil([&] { return runner.terminalClientCount(id) == 1; }));

    QByteArray output;
    QStringList texts;
    bool closed = false;
    QObject::connect(terminal.socket.get(), &QWebSocket::binaryMessageReceived,
                     [&](const QByteArray &bytes) { output += bytes; });
    QObject::connect(terminal.socket.get(), &QWebSocket::textMessageReceived,
                     [&](const QString &text) { texts << text; });
    QObject::connect(terminal.socket.get(), &QWebSocket::disconnected, [&] { closed = true; });

    runner.sendTerminalText(id, R"({"cols":80,"rows":24})");
    // One escape byte, three for "[1m" and four for "hola" make the 8 bytes awaited below.
    runner.sendTerminalOutput(id, "\x1b[1mhola");
    terminal.socket->sendBinaryMessage("ls\r");
    terminal.socket->sendTextMessage(R"({"cols":100,"rows":30})");
    // Waits for the last message sent in each direction. A web socket keeps its messages in order,
    // so the earlier ones have arrived by then.
    ASSERT_TRUE(waitUntil([&] { return output.size() == 8 && runner.terminalTexts(id).size() == 1; }));
    EXPECT_EQ(texts, QStringList{R"({"cols":80,"rows":24})"});
    EXPECT_EQ(output, "\x1b[1mhola");
    EXPECT_EQ(runner.terminalInput(id), QList<QByteArray>{"ls\r"});
    EXPECT_EQ(runner.terminalTexts(id), QStringList{R"({"cols":100,"rows":30})"});

    runner.dropSockets();
    // Both ends must notice the drop: the client gets its signal and the runner no longer counts
    // the terminal.
    EXPECT_TRUE(waitUntil([&] { return closed; }));
    EXPECT_TRUE(waitUntil([&] { return runner.terminalClientCount(id) == 0; }));
}

namespace {

// Kept outside the test because a Qt message handler is a plain function and cannot capture local
// variables.
QStringList logged;

void keepLinkLog(QtMsgType, const QMessageLogContext &context, const QString &text)
{
    // Keeps only the link category. Other messages are discarded while this handler is installed,
    // so they cannot upset the count of lines.
    if (QLatin1String(context.category) == QLatin1String("corvane.link"))
        logged << text;
}

} // namespace

// The user reads Spanish; what the decoder says of the field goes to the log.
TEST(RunnerError, UserMessageOfAnyError)
{
    EXPECT_EQ(userMessage(RunnerError(QStringLiteral("Corvane respondió 500."))),
              QStringLiteral("Corvane respondió 500."));
    // The list outlives a single run of the test, so it is emptied first.
    logged.clear();
    const QtMessageHandler before = qInstallMessageHandler(keepLinkLog);
    const QString decoding = userMessage(DecodeError("sessions[0].title", "missing"));
    const QString other = userMessage(std::runtime_error("bad things"));
    // Puts the previous handler back before the checks, so it is restored even if one of them ends
    // the test.
    qInstallMessageHandler(before);
    EXPECT_EQ(decoding, QStringLiteral("No se pudieron leer los datos porque no tienen el formato correcto."));
    EXPECT_EQ(other, QStringLiteral("Algo salió mal. Vuelve a intentarlo."));
    // One line for each of the two errors. This check must stop the test on failure, because the
    // next lines read both entries.
    ASSERT_EQ(logged.size(), 2);
    EXPECT_TRUE(logged[0].contains(QStringLiteral("sessions[0].title: missing"))) << logged[0].toStdString();
    EXPECT_TRUE(logged[1].contains(QStringLiteral("bad things"))) << logged[1].toStdString();
}
