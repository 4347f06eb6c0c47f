/*
 * Checks how the runner meets request bodies by their size: oversized ones get a 413 and leave its
 * state as it was, those up to the limit go through. RequestHead is tried alone on byte strings,
 * while the other tests talk to a running RunnerHarness. Well-formed requests go through
 * harness.call; RawClient writes its own bytes, so a test can stop after the head, split it, or
 * leave a body unfinished. The last two tests cover neighbours of the limit: terminal input over a
 * WebSocket, and errors that quote long input.
 */
#include "RunnerHarness.h"

#include "runner/Json.h"
#include "runner/ProjectRegistry.h"
#include "runner/RequestLimits.h"

#include <QJsonDocument>
#include <QTcpSocket>

#include <gtest/gtest.h>

using namespace corvane::runner;
using namespace corvane::runner::test;

namespace {

constexpr qsizetype MiB = 1024 * 1024;

// The body is a little longer than `length`: the braces, quotes, colon and key come on top. With
// "name" that is 11 bytes, so MiB gives 1048587 bytes, just over 1 MiB, and MiB - 100 gives
// 1048487, just under it.
QByteArray jsonWithText(const char *key, qsizetype length)
{
    return QJsonDocument(QJsonObject{{QLatin1String(key), QString(length, u'a')}}).toJson(QJsonDocument::Compact);
}

// A raw connection, to send what a well-behaved client would not.
class RawClient {
public:
    explicit RawClient(const RunnerHarness &harness)
    {
        socket.connectToHost(QHostAddress::LocalHost, QUrl(harness.url({})).port());
        socket.waitForConnected(5000);
    }

    // Each line in `headers` must bring its own CRLF, because the one added here is the blank line
    // that ends the head. `path` needs its leading slash, unlike the paths given to harness.call.
    void sendHead(const QByteArray &method, const QString &path, const QByteArray &headers)
    {
        socket.write(method + ' ' + path.toUtf8() + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer "
                     + RunnerHarness::testToken + "\r\n" + headers + "\r\n");
    }

    // Everything answered until `done` holds for it or the connection ends.
    QByteArray readUntil(const std::function<bool(const QByteArray &)> &done, int timeoutMs = 20000)
    {
        waitUntil(
            [&] {
                received += socket.readAll();
                return done(received) || socket.state() != QAbstractSocket::ConnectedState;
            },
            timeoutMs);
        // A last read picks up what arrived after the final poll, also when the wait ended by
        // timeout or by the peer closing.
        received += socket.readAll();
        return received;
    }

    QTcpSocket socket;
    // Grows over successive readUntil calls, so a test that reuses the connection has to clear it
    // between answers.
    QByteArray received;
};

} // namespace

TEST(RequestHead, ReadsWhatTheLimitNeeds)
{
    struct Case {
        QByteArray bytes;
        bool complete;
        QByteArray method;
        QByteArray target;
        qint64 length;
    };
    // The rows pin the rules: header names match in any case and spaces around the value are
    // dropped; a blank line before the request line and bare LF endings are accepted; of two
    // lengths the later counts (10, then 900, gives 900). Negative, non-numeric and overflowing
    // lengths read as -1, the same as no length. Without the closing blank line there is no head
    // at all.
    const Case cases[] = {
        {"PUT /api/projects/p/logo HTTP/1.1\r\nContent-Length: 12\r\n\r\nbody", true, "PUT", "/api/projects/p/logo",
         12},
        {"POST /api/agents HTTP/1.1\r\ncontent-length:  7 \r\n\r\n", true, "POST", "/api/agents", 7},
        {"\r\nGET / HTTP/1.1\nHost: x\n\n", true, "GET", "/", -1},
        {"PATCH /api/agents/a HTTP/1.1\r\nContent-Length: 10\r\nContent-Length: 900\r\n\r\n", true, "PATCH",
         "/api/agents/a", 900},
        {"POST /x HTTP/1.1\r\nContent-Length: -5\r\nContent-Length: lots\r\n\r\n", true, "POST", "/x", -1},
        {"POST /x HTTP/1.1\r\nContent-Length: 99999999999999999999999\r\n\r\n", true, "POST", "/x", -1},
        {"POST /api/agents HTTP/1.1\r\nContent-Length: 12\r\n", false, {}, {}, 0},
        {"", false, {}, {}, 0},
    };
    for (const Case &c : cases) {
        const auto head = RequestHead::read(c.bytes);
        ASSERT_EQ(head.has_value(), c.complete) << c.bytes.constData();
        if (!head)
            continue;
        EXPECT_EQ(head->method, c.method);
        EXPECT_EQ(head->target, c.target);
        EXPECT_EQ(head->contentLength, c.length) << c.bytes.constData();
        // `size` has to end with the blank line and leave the body out: in the first row, counting
        // "body" too would make the slice end in 'y'.
        EXPECT_TRUE(c.bytes.sliced(0, head->size).endsWith('\n'));
    }
}

TEST(RunnerBodies, OversizedBodiesAreRefusedAndChangeNothing)
{
    RunnerHarness harness;
    const QString project = harness.addProject(harness.makeRepository(QStringLiteral("repo")));
    const QString agent = harness.addShellAgent(project);
    const QString agentPath = QStringLiteral("api/agents/") + agent;
    const QString logoPath = QStringLiteral("api/projects/") + project + QStringLiteral("/logo");
    const QByteArray png = QByteArrayLiteral("\x89PNG\r\n\x1a\n");
    // Kept as raw bytes, so the comparison after the refusals notices a change anywhere in the
    // state.
    const QByteArray before = harness.call("GET", QStringLiteral("api/state")).body;

    struct Case {
        QByteArray method;
        QString path;
        QByteArray body;
        QByteArray contentType;
    };
    // The first and last bodies exceed their limit by a few bytes: the image is the 8-byte
    // signature plus maxImageBytes, so 8 too many. The 20 MiB one goes far beyond.
    const Case cases[] = {
        {"PATCH", agentPath, jsonWithText("name", MiB), "application/json"},
        {"POST", QStringLiteral("api/projects"), jsonWithText("path", 20 * MiB), "application/json"},
        {"PUT", logoPath, png + QByteArray(ProjectRegistry::maxImageBytes, 'x'), "image/png"},
    };
    for (const Case &c : cases) {
        const auto response = harness.call(c.method, c.path, c.body, RunnerHarness::testToken,
                                           {{"Content-Type", c.contentType}});
        EXPECT_EQ(response.status, 413) << c.method.constData() << ' ' << qPrintable(c.path);
        EXPECT_TRUE(response.error().contains(QStringLiteral("demasiado grande"))) << qPrintable(response.error());
    }
    EXPECT_EQ(harness.call("GET", QStringLiteral("api/state")).body, before);

    // Up to the limits, bodies are read as before.
    EXPECT_EQ(harness.call("PATCH", agentPath, jsonWithText("name", MiB - 100)).status, 200);
    // The signature's size is taken off the filler, so the upload is exactly maxImageBytes long:
    // the limit itself is still allowed.
    EXPECT_EQ(harness
                  .call("PUT", logoPath, png + QByteArray(ProjectRegistry::maxImageBytes - png.size(), 'x'),
                        RunnerHarness::testToken, {{"Content-Type", "image/png"}})
                  .status,
              200);
}

TEST(RunnerBodies, RefusedAsSoonAsTheirSizeIsKnown)
{
    RunnerHarness harness;
    // A declared length over the limit is answered before any of the body is sent.
    RawClient declared(harness);
    declared.sendHead("POST", QStringLiteral("/api/projects"),
                      "Content-Type: application/json\r\nContent-Length: 50000000\r\n");
    // The closing brace of the JSON error marks the answer as complete, so the wait need not last
    // until the connection ends.
    const QByteArray answer = declared.readUntil([](const QByteArray &bytes) { return bytes.contains("}"); });
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 413")) << answer.constData();
    EXPECT_TRUE(answer.contains("\"error\"")) << answer.constData();

    // Also when the head comes a few bytes at a time.
    RawClient dripping(harness);
    // There is no Authorization header here, yet the expected answer is still 413.
    const QByteArray head = "PATCH /api/agents/x HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 9000000\r\n\r\n";
    // Steps of three bytes cut through header names, the length's digits and the closing CRLF
    // pairs, so the head must be pieced together from several reads.
    for (qsizetype i = 0; i < head.size(); i += 3) {
        dripping.socket.write(head.mid(i, 3));
        dripping.socket.waitForBytesWritten(1000);
        corvane::test::runQueued(); // the runner reads each piece on its own
    }
    EXPECT_TRUE(
        dripping.readUntil([](const QByteArray &bytes) { return bytes.contains("}"); }).startsWith("HTTP/1.1 413"))
        << dripping.received.constData();

    // A body of unknown length is refused once more than the limit has come.
    RawClient chunked(harness);
    chunked.sendHead("POST", QStringLiteral("/api/projects"),
                     "Content-Type: application/json\r\nTransfer-Encoding: chunked\r\n");
    // One chunk in HTTP framing: the size in hex (10000 for 65536 bytes), CRLF, the data, CRLF.
    const QByteArray chunk = QByteArray::number(64 * 1024, 16) + "\r\n" + QByteArray(64 * 1024, ' ') + "\r\n";
    // Twenty chunks would carry 1310720 bytes, past 1 MiB with the 17th. The closing zero-length
    // chunk is never sent, so the answer cannot depend on the body's end. The state check stops
    // the writing once the runner hangs up.
    for (int i = 0; i < 20 && chunked.socket.state() == QAbstractSocket::ConnectedState; ++i) {
        chunked.socket.write(chunk);
        chunked.socket.waitForBytesWritten(1000);
    }
    EXPECT_TRUE(
        chunked.readUntil([](const QByteArray &bytes) { return bytes.contains("}"); }).startsWith("HTTP/1.1 413"))
        << chunked.received.constData();

    // The runner goes on serving.
    EXPECT_EQ(harness.call("GET", QStringLiteral("api/state")).status, 200);
}

TEST(RunnerBodies, EachRequestOfAConnectionHasItsOwnLimit)
{
    RunnerHarness harness;
    const QString agent = harness.addShellAgentInNewRepository();
    RawClient client(harness);
    // Each body is 716811 bytes and fits alone, but two together pass 1 MiB. A count carried over
    // from one request to the next would therefore fail the second round.
    for (int i = 0; i < 3; ++i) {
        const QByteArray body = jsonWithText("role", 700 * 1024);
        // The previous answer also ends in "{}" and would satisfy the wait below before the new
        // one came.
        client.received.clear();
        client.sendHead("PATCH", QStringLiteral("/api/agents/") + agent,
                        "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size())
                            + "\r\n");
        client.socket.write(body);
        const QByteArray answer = client.readUntil([](const QByteArray &bytes) { return bytes.endsWith("{}"); });
        EXPECT_TRUE(answer.startsWith("HTTP/1.1 200")) << i << ' ' << answer.left(200).constData();
    }
}

TEST(RunnerBodies, TerminalInputIsNoRequestBody)
{
    RunnerHarness harness;
    const QString agent = harness.addShellAgentInNewRepository();
    Watcher typist(harness.url(QStringLiteral("ws/term/") + agent));
    ASSERT_TRUE(typist.waitConnected());
    // With echo off and cat discarding its input, the flood that follows neither comes back as
    // output nor runs as commands.
    typist.socket.sendBinaryMessage(QByteArrayLiteral("stty -echo; cat > /dev/null\r"));
    const QByteArray line = QByteArray(1023, 'x') + '\r';
    // 1536 messages of 1024 bytes make 1.5 MiB on one connection, more than a JSON body may have.
    // The carriage return in each keeps the terminal's input lines short.
    for (int i = 0; i < 1536; ++i)
        typist.socket.sendBinaryMessage(line);
    waitUntil([&] { return typist.socket.bytesToWrite() == 0; });
    // Ctrl-D at the start of a line ends cat, and the shell reads the rest. The sum makes the
    // shell print done-6, text that an echo of the typed command does not contain.
    typist.socket.sendBinaryMessage(QByteArrayLiteral("\x04stty echo; echo done-$((2*3))\r"));
    EXPECT_TRUE(waitUntil([&] { return typist.allOutput().contains("done-6"); }));
    EXPECT_FALSE(typist.disconnected);
}

TEST(RunnerErrors, QuoteOnlyTheStartOfBadInput)
{
    RunnerHarness harness;
    const QString path = QStringLiteral("/no/such/") + QString(100000, u'd');
    const auto response = harness.call("POST", QStringLiteral("api/projects"),
                                       QJsonObject{{QStringLiteral("path"), path}});
    EXPECT_EQ(response.status, 400);
    EXPECT_LT(response.error().size(), 200);
    // The quoted part is the first 80 characters, here "/no/such/" and 71 of the d's, followed by
    // an ellipsis.
    EXPECT_TRUE(response.error().contains(path.left(80) + u'…')) << qPrintable(response.error());

    EXPECT_EQ(excerpt(QStringLiteral("corto")), QStringLiteral("corto"));
    // A character of two UTF-16 units is never cut in half.
    const QString emoji = QString(79, u'a') + QStringLiteral("😀tail");
    // The emoji takes units 80 and 81, so a cut after 80 would leave half of it. The excerpt stops
    // at 79 instead.
    EXPECT_EQ(excerpt(emoji), QString(79, u'a') + u'…');
}
