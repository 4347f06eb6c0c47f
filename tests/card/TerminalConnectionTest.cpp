#include "card/TerminalConnection.h"
#include "card/CorvaneTerminal.h"
#include "link/LinkScope.h"

#include "support/FakeRunner.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QHostAddress>
#include <QThread>
#include <QWebSocket>
#include <QWebSocketServer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace corvane;
using corvane::test::FakeRunner;
using corvane::test::runPast;
using corvane::test::waitUntil;

namespace {

const QString kSession = QStringLiteral("agent/1");
constexpr std::chrono::milliseconds kQuickReconnect{20};
const QByteArray kStatusQuery = "\x1b[5n";
const QByteArray kStatusReply = "\x1b[0n";

QString rowText(const CorvaneTerminal &view, int row)
{
    const auto &screen = view.screenModel();
    return QString::fromStdU16String(screen.lineText(screen.buffer().scrollbackLines() + row));
}

// Records the addresses handed to the desktop.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened << url; }
};

// A card-sized terminal attached to the fake runner's stream for kSession.
class Stream : public ::testing::Test {
protected:
    FakeRunner runner;
    CorvaneTerminal view{QSize(640, 400)};
    TerminalConnection connection{runner.endpoint(), kSession, &view};

    void SetUp() override
    {
        TerminalConnection::setReconnectDelayForTesting(kQuickReconnect);
        view.configure(13);
        connection.attach();
        ASSERT_TRUE(waitUntil([&] { return runner.terminalClientCount(kSession) == 1; }));
        // The runner holds the socket before the view's end has read the handshake's answer:
        // a round trip makes sure that end is open too, so what the view sends gets out.
        output({});
    }
    void TearDown() override
    {
        connection.close();
        TerminalConnection::setReconnectDelayForTesting(TerminalConnection::kReconnectDelay);
    }

    QList<QByteArray> input() const { return runner.terminalInput(kSession); }
    QStringList texts() const { return runner.terminalTexts(kSession); }
    // Live output, and a status query after it whose answer shows that all of it arrived.
    void output(const QByteArray &bytes)
    {
        const auto replies = input().count(kStatusReply);
        runner.sendTerminalOutput(kSession, bytes);
        runner.sendTerminalOutput(kSession, kStatusQuery);
        ASSERT_TRUE(waitUntil([&] { return input().count(kStatusReply) > replies; }));
    }
    // A size frame and the replay that follows it.
    void sizeAndReplay(const QString &size, const QByteArray &replay)
    {
        runner.sendTerminalText(kSession, size);
        runner.sendTerminalOutput(kSession, replay);
        output({});
    }
    QList<QByteArray> typed() const
    {
        QList<QByteArray> result = input();
        result.removeAll(kStatusReply);
        return result;
    }
};

TEST(TerminalFrames, TerminalRepliesPassTheGateAndNothingElse)
{
    const std::pair<QByteArray, bool> cases[] = {
        {"\x1b[5;10R", true},
        {"\x1b]11;rgb:0000/0000/0000\x1b\\", true},
        {"\x1b[?1;2c", true},
        {"\x1b[>0;100;0c", true},
        {"\x1b[0n", true},
        {"\x1b[?1u", true},
        {"\x1b[?2004;2$y", true},
        {"\x1b[8;24;80t", true},
        {"\x1b[<0;3;4M", false},
        {"\x1b[M !!", false},
        {"\x1b[A", false},
        {"\x1b[1u", false},
        {"\x1b[R", false},
        {"\x1b[15~", false},
        {"\x1b[1;5D", false},
        {"\x1bOA", false},
        {"\x1b]", false},
        {"\x1bP1$rm\x1b\\", false},
        {"ls\r", false},
        {"\x1b"
         "b",
         false},
    };
    for (const auto &[bytes, reply] : cases)
        EXPECT_EQ(TerminalConnection::isTerminalReply(bytes), reply) << bytes.toStdString();
}

TEST(TerminalFrames, SizeFramesParseOnlyWhenWhollyIntegers)
{
    using Size = TerminalConnection::Size;
    const std::pair<const char *, std::optional<Size>> cases[] = {
        {R"({"cols":120,"rows":40})", Size{120, 40}},
        {R"({"rows":24,"cols":80,"pixels":0})", Size{80, 24}},
        {R"({"cols":80})", std::nullopt},
        {R"({"cols":"80","rows":24})", std::nullopt},
        {R"({"cols":80.5,"rows":24})", std::nullopt},
        {R"({"cols":80,"rows":24,"name":"x"})", std::nullopt},
        {R"({"cols":true,"rows":24})", std::nullopt},
        {R"([80,24])", std::nullopt},
        {"not json", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &[text, size] : cases)
        EXPECT_EQ(TerminalConnection::parseSizeFrame(QString::fromUtf8(text)), size) << text;
    EXPECT_EQ(TerminalConnection::sizeFrame({80, 24}), QStringLiteral(R"({"cols":80,"rows":24})"));
}

TEST_F(Stream, SizeFramesResizeThenResetAndMarkTheReplay)
{
    const int fittedCols = view.columns();
    const int fittedRows = view.rows();
    ASSERT_NE(fittedCols, 120);

    // Output before any size frame is plain output: its queries are answered.
    output("early\r\n\x1b[c");
    EXPECT_EQ(rowText(view, 0), "early");
    EXPECT_TRUE(typed().contains("\x1b[?1;2c"));

    // The first size frame resizes without a reset; the replay's queries go unanswered; then the
    // view fits its own frame again and tells the runner.
    const auto answered = typed().size();
    sizeAndReplay(R"({"cols":120,"rows":40})", "replayed\x1b[c\x1b[6n");
    EXPECT_EQ(rowText(view, 0), "early");
    EXPECT_EQ(rowText(view, 1), "replayed");
    EXPECT_EQ(typed().size(), answered);
    EXPECT_EQ(view.columns(), fittedCols);
    EXPECT_EQ(texts(), QStringList{TerminalConnection::sizeFrame({fittedCols, fittedRows})});

    // Live output after the replay is answered again.
    output("\x1b[6n");
    EXPECT_EQ(typed().size(), answered + 1);

    // Malformed frames change nothing.
    for (const char *bad : {R"({"cols":50})", R"({"cols":"50","rows":10})", R"({"cols":50.5,"rows":10})", "junk"})
        runner.sendTerminalText(kSession, QString::fromUtf8(bad));
    output({});
    EXPECT_EQ(view.columns(), fittedCols);
    EXPECT_EQ(rowText(view, 0), "early");

    // A later size frame on the same stream resets the screen first.
    sizeAndReplay(R"({"cols":100,"rows":30})", "fresh");
    EXPECT_EQ(rowText(view, 0), "fresh");
    EXPECT_EQ(view.screenModel().buffer().scrollbackLines(), 0);
}

TEST_F(Stream, ALargeReplayIsParsedInSlicesQuietlyAndTheViewFitsAfterIt)
{
    const int fittedCols = view.columns();
    const int fittedRows = view.rows();
    QByteArray replay;
    for (int i = 0; replay.size() < (400 << 10); ++i)
        replay += "replayed línea " + QByteArray::number(i) + "\r\n";
    replay += "\x1b[c\x1b[6n\x07last";
    runner.sendTerminalText(kSession, R"({"cols":120,"rows":40})");
    runner.sendTerminalOutput(kSession, replay);
    output({});

    EXPECT_TRUE(typed().isEmpty());
    EXPECT_EQ(texts(), QStringList{TerminalConnection::sizeFrame({fittedCols, fittedRows})});
    EXPECT_EQ(view.columns(), fittedCols);
    const auto &screen = view.screenModel();
    EXPECT_EQ(QString::fromStdU16String(screen.lineText(screen.buffer().lineCount() - 1)).left(4), "last");
}

TEST_F(Stream, ClosedInputStillLetsTerminalRepliesThrough)
{
    bool accepts = false;
    connection.acceptsInput = [&] { return accepts; };
    view.sendText("typed");
    view.paste("pasted");
    view.sendKey(Qt::Key_Up);
    output("\x1b[3;7H\x1b[6n\x1b]11;?\x07");
    EXPECT_EQ(typed(), (QList<QByteArray>{"\x1b[3;7R", "\x1b]11;rgb:0a0a/0a0a/0a0a\x1b\\"}));

    accepts = true;
    view.sendText("typed");
    output({});
    EXPECT_EQ(typed().last(), "typed");
}

TEST_F(Stream, SizeChangesGoOutOnlyWhenUsableAndOpen)
{
    emit view.sizeChanged(0, 10);
    emit view.sizeChanged(90, 30);
    output({});
    EXPECT_EQ(texts(), QStringList{R"({"cols":90,"rows":30})"});
    connection.close();
    emit view.sizeChanged(91, 30);
    // Whatever the view sent before its close frame reaches the runner before the close does.
    ASSERT_TRUE(waitUntil([&] { return runner.terminalClientCount(kSession) == 0; }));
    EXPECT_EQ(texts().size(), 1);
}

TEST_F(Stream, ReplaysNeitherWriteTheClipboardNorAnythingBadlyEncoded)
{
    QApplication::clipboard()->setText("before");
    const QByteArray copy = "\x1b]52;c;" + QByteArray("from replay").toBase64() + "\x07";
    sizeAndReplay(R"({"cols":80,"rows":24})", copy);
    EXPECT_EQ(QApplication::clipboard()->text(), "before");

    output("\x1b]52;c;" + QByteArray("\xff\xfe").toBase64() + "\x07");
    EXPECT_EQ(QApplication::clipboard()->text(), "before");

    output("\x1b]52;c;" + QByteArray("línea").toBase64() + "\x07");
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("línea"));
}

TEST_F(Stream, OnlyWebAddressesAreOpened)
{
    UrlRecorder recorder;
    for (const char *scheme : {"http", "https", "file", "mailto"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &recorder, "open");
    emit view.linkActivated("file:///etc/passwd");
    emit view.linkActivated("mailto:someone@example.org");
    emit view.linkActivated("https://example.org/page");
    emit view.linkActivated("not a url at all");
    for (const char *scheme : {"http", "https", "file", "mailto"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    EXPECT_EQ(recorder.opened, QList<QUrl>{QUrl("https://example.org/page")});
}

TEST_F(Stream, TypedInputIsEchoedAndTheStreamSurvivesADroppedSocket)
{
    // The test plays the runner's shell: what is typed comes back as output.
    sizeAndReplay(R"({"cols":80,"rows":24})", "$ ");
    view.sendText("echo hi\r");
    ASSERT_TRUE(waitUntil([&] { return typed().contains("echo hi\r"); }));
    output("echo hi\r\nhi\r\n$ ");
    EXPECT_EQ(rowText(view, 0), "$ echo hi");
    EXPECT_EQ(rowText(view, 1), "hi");

    runner.dropSockets();
    ASSERT_TRUE(waitUntil([&] { return runner.terminalClientCount(kSession) == 1; }));
    EXPECT_TRUE(connection.isLooping());

    // The new stream's size frame resets the screen and its replay repaints it.
    sizeAndReplay(R"({"cols":80,"rows":24})", "$ echo hi\r\nhi\r\n$ ");
    EXPECT_EQ(rowText(view, 0), "$ echo hi");
    EXPECT_EQ(rowText(view, 2), "$ ");
    EXPECT_EQ(view.screenModel().buffer().scrollbackLines(), 0);
    view.sendText("exit\r");
    ASSERT_TRUE(waitUntil([&] { return typed().contains("exit\r"); }));
}

TEST_F(Stream, AnOwnerThatDoesNotStayGetsOneStream)
{
    int ended = 0;
    connection.shouldStay = [] { return false; };
    connection.onEnded = [&] { ++ended; };
    runner.dropSockets();
    ASSERT_TRUE(waitUntil([&] { return ended == 1; }));
    EXPECT_FALSE(connection.isLooping());
    // Past the moment a reconnection would start, a stream opened now reaches the runner after
    // it: the runner then holds that stream alone.
    runPast(kQuickReconnect);
    {
        CorvaneTerminal probeView{QSize(640, 400)};
        probeView.configure(13);
        TerminalConnection probe{runner.endpoint(), kSession, &probeView};
        probe.attach();
        ASSERT_TRUE(waitUntil([&] { return runner.terminalClientCount(kSession) >= 1; }));
        output({});
        EXPECT_EQ(runner.terminalClientCount(kSession), 1);
        probe.close();
        ASSERT_TRUE(waitUntil([&] { return runner.terminalClientCount(kSession) == 0; }));
    }

    // attach() starts a fresh loop; a second attach() adds nothing; close() ends it.
    connection.shouldStay = [] { return true; };
    connection.attach();
    connection.attach();
    ASSERT_TRUE(waitUntil([&] { return runner.terminalClientCount(kSession) == 1; }));
    output({}); // a round trip, time for a second stream to show
    EXPECT_EQ(runner.terminalClientCount(kSession), 1);
    connection.close();
    EXPECT_EQ(ended, 2);
    EXPECT_FALSE(connection.isLooping());
}

// A card's terminal flooded by a runner that lives in a thread of its own, as a separate
// program does, and writes as fast as the system takes its output.
class Flood : public ::testing::Test {
protected:
    Flood()
    {
        m_thread.start();
        m_place.moveToThread(&m_thread);
        onRunner([&] { runner = std::make_unique<FakeRunner>(); });
        view.configure(13);
        connection = std::make_unique<TerminalConnection>(runner->endpoint(), kSession, &view);
        connection->attach();
    }
    ~Flood() override
    {
        connection->close();
        onRunner([&] { runner.reset(); });
        m_thread.quit();
        m_thread.wait();
    }

    void onRunner(const std::function<void()> &work)
    {
        QMetaObject::invokeMethod(&m_place, work, Qt::BlockingQueuedConnection);
    }
    int clients()
    {
        int count = 0;
        onRunner([&] { count = runner->terminalClientCount(kSession); });
        return count;
    }
    int streams()
    {
        int count = 0;
        onRunner([&] { count = int(runner->requestsTo("GET", "ws/term/" + Endpoint::segment(kSession)).size()); });
        return count;
    }
    // 32 MiB of lines, then "FIN", sent without waiting.
    void flood()
    {
        QByteArray chunk;
        while (chunk.size() < (256 << 10))
            chunk += QByteArray(78, 'x') + "\r\n";
        QMetaObject::invokeMethod(&m_place, [this, chunk] {
            for (int i = 0; i < 128; ++i)
                runner->sendTerminalOutput(kSession, chunk);
            runner->sendTerminalOutput(kSession, "FIN");
        });
    }

    std::unique_ptr<FakeRunner> runner;
    CorvaneTerminal view{QSize(640, 400)};
    std::unique_ptr<TerminalConnection> connection;

private:
    QThread m_thread;
    QObject m_place;
};

// Output that comes faster than the view parses it waits in the sockets, not in the view: the
// stream stops reading while the view holds more than its share, and goes on, on the same
// stream, as the view catches up. Nothing is lost on the way.
TEST_F(Flood, WaitsInTheSocketsNotInTheView)
{
    ASSERT_TRUE(waitUntil([&] { return clients() == 1; }));
    flood();
    qsizetype most = 0;
    ASSERT_TRUE(waitUntil(
        [&] {
            most = std::max(most, view.waitingBytes());
            return !view.hasWaitingOutput() && rowText(view, view.rows() - 1) == "FIN";
        },
        std::chrono::seconds(120)));
    EXPECT_LE(most, TerminalConnection::kHeldOutput + TerminalConnection::kReadBuffer);
    EXPECT_EQ(streams(), 1);
}

// The end of a stream that comes while it does not read is found once it reads again.
TEST_F(Flood, AStreamThatEndsWhileHeldIsOpenedAgain)
{
    ASSERT_TRUE(waitUntil([&] { return clients() == 1; }));
    flood();
    ASSERT_TRUE(waitUntil([&] { return view.waitingBytes() > TerminalConnection::kHeldOutput; }));
    onRunner([&] { runner->dropSockets(); });
    ASSERT_TRUE(waitUntil([&] { return streams() == 2 && clients() == 1; }, std::chrono::seconds(60)));
}

// A stream of a connection the user left ends with it, and is not opened again although its
// owner would still have it.
TEST(TerminalConnectionScope, AStreamOfAConnectionThatEndedIsNotOpenedAgain)
{
    TerminalConnection::setReconnectDelayForTesting(kQuickReconnect);
    FakeRunner runner;
    const auto scope = std::make_shared<LinkScope>();
    CorvaneTerminal view{QSize(640, 400)};
    view.configure(13);
    TerminalConnection connection(runner.endpoint().within(scope), kSession, &view);
    int ended = 0;
    connection.onEnded = [&] { ++ended; };
    connection.attach();
    ASSERT_TRUE(waitUntil([&] { return runner.terminalClientCount(kSession) == 1; }));

    scope->end();
    ASSERT_TRUE(waitUntil([&] { return ended == 1; }));
    EXPECT_FALSE(connection.isLooping());
    runPast(kQuickReconnect * 5);
    EXPECT_EQ(runner.terminalClientCount(kSession), 0);
    EXPECT_EQ(runner.requestsTo("GET", QStringLiteral("ws/term/") + Endpoint::segment(kSession)).size(), 1);
    TerminalConnection::setReconnectDelayForTesting(TerminalConnection::kReconnectDelay);
}

TEST(TerminalConnectionClose, ClosesAsGoingAway)
{
    QWebSocketServer server(QStringLiteral("term"), QWebSocketServer::NonSecureMode);
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    int connected = 0;
    std::optional<QWebSocketProtocol::CloseCode> code;
    QObject::connect(&server, &QWebSocketServer::newConnection, [&] {
        QWebSocket *socket = server.nextPendingConnection();
        socket->setParent(&server); // the server hands its sockets over; this one goes with it
        ++connected;
        QObject::connect(socket, &QWebSocket::disconnected, [&, socket] { code = socket->closeCode(); });
        socket->sendBinaryMessage("open");
    });
    CorvaneTerminal view;
    const Endpoint endpoint(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort())), "token");
    TerminalConnection connection(endpoint, kSession, &view);
    connection.attach();
    // Output shows once the view's end has read the handshake's answer.
    ASSERT_TRUE(waitUntil([&] { return rowText(view, 0) == "open"; }));
    connection.close();
    ASSERT_TRUE(waitUntil([&] { return code.has_value(); }));
    EXPECT_EQ(*code, QWebSocketProtocol::CloseCodeGoingAway);
}

} // namespace

#include "TerminalConnectionTest.moc"
