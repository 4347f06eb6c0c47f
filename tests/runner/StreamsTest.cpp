#include "RunnerHarness.h"

#include "runner/EventChannel.h"
#include "runner/TermChannel.h"
#include "runner/Terminal.h"
#include "runner/TerminalReader.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSemaphore>
#include <QThread>

#include <algorithm>

#include <gtest/gtest.h>

#include <mutex>

#include <signal.h>

using namespace corvane::runner;
using namespace corvane::runner::test;

namespace {

QJsonObject sizeFrame(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

// A watcher on a thread of its own, as a client in another program is, whose reading
// can be held up as a slow client's is. It keeps the order of frames: "size" for a text frame, the byte count of
// each binary one, the bytes of every first binary frame after a size frame (the
// replay) and the tail of all binary output.
class ThreadWatcher {
public:
    explicit ThreadWatcher(const QString &url)
    {
        m_thread.start();
        m_socket = new QWebSocket;
        m_socket->moveToThread(&m_thread);
        // Deleted as its thread ends: a deleteLater asked for just before the thread quits may
        // never run, and the socket would be left behind.
        QObject::connect(&m_thread, &QThread::finished, m_socket, &QObject::deleteLater);
        QObject::connect(m_socket, &QWebSocket::textMessageReceived, [this](const QString &text) {
            std::lock_guard lock(m_mutex);
            m_frames << QStringLiteral("size");
            m_sizes << text;
        });
        QObject::connect(m_socket, &QWebSocket::binaryMessageReceived, [this](const QByteArray &data) {
            std::lock_guard lock(m_mutex);
            if (m_frames.value(m_frames.size() - 1) == QLatin1String("size"))
                m_replays << data;
            m_frames << QString::number(data.size());
            m_received += data.size();
            m_tail = (m_tail + data).right(64 * 1024);
        });
        QNetworkRequest request{QUrl(QString(url).replace(QLatin1String("http://"), QLatin1String("ws://")))};
        request.setRawHeader("Authorization", "Bearer " + RunnerHarness::testToken);
        QMetaObject::invokeMethod(m_socket, [this, request] { m_socket->open(request); });
    }
    ~ThreadWatcher()
    {
        release();
        m_thread.quit();
        m_thread.wait();
    }

    // Stops reading until release().
    void hold()
    {
        QMetaObject::invokeMethod(m_socket, [this] { m_gate.acquire(); });
    }
    void release() { m_gate.release(); }

    qsizetype sizeFrames() const
    {
        std::lock_guard lock(m_mutex);
        return m_sizes.size();
    }
    QString lastSize() const
    {
        std::lock_guard lock(m_mutex);
        return m_sizes.value(m_sizes.size() - 1);
    }
    QByteArray lastReplay() const
    {
        std::lock_guard lock(m_mutex);
        return m_replays.value(m_replays.size() - 1);
    }
    qint64 received() const
    {
        std::lock_guard lock(m_mutex);
        return m_received;
    }
    QByteArray tail() const
    {
        std::lock_guard lock(m_mutex);
        return m_tail;
    }
    QStringList frames() const
    {
        std::lock_guard lock(m_mutex);
        return m_frames;
    }

private:
    QThread m_thread;
    QWebSocket *m_socket;
    QSemaphore m_gate;
    mutable std::mutex m_mutex;
    QStringList m_frames;
    QStringList m_sizes;
    QList<QByteArray> m_replays;
    qint64 m_received = 0;
    QByteArray m_tail;
};

} // namespace

TEST(TerminalStream, SlowWatcherIsDroppedAndResynchronisedWhileOthersGetEverything)
{
    RunnerHarness harness;
    const QString id = harness.addShellAgentInNewRepository();
    // The watcher that keeps up reads on its own thread: on the runner's, it would read only
    // between the runner's turns and fall behind a flood read by several threads.
    ThreadWatcher fast(harness.url(QStringLiteral("ws/term/") + id));
    ThreadWatcher slow(harness.url(QStringLiteral("ws/term/") + id));
    ASSERT_TRUE(waitUntil([&] { return fast.sizeFrames() == 1 && fast.frames().size() >= 2; }));
    ASSERT_TRUE(waitUntil([&] { return slow.sizeFrames() == 1 && slow.frames().size() >= 2; }));
    Terminal *terminal = harness.runner().terminal(id);
    QByteArray printed; // the end of what the terminal printed
    QObject::connect(terminal, &Terminal::output,
                     [&](const QByteArray &chunk) { printed = (printed + chunk.right(4096)).right(4096); });

    // Far more than the socket buffers and the watcher's queue hold together.
    constexpr qint64 flood = 32'000'000;
    slow.hold();
    harness.call(
        "POST", QStringLiteral("api/agents/") + id + QStringLiteral("/order"),
        QJsonObject{{QStringLiteral("text"), QStringLiteral("head -c %1 /dev/zero; echo end-$((6*7))").arg(flood)}});
    ASSERT_TRUE(waitUntil([&] { return printed.contains("end-42"); }, 30000));
    // What waits for the held watcher stayed bounded while the terminal went on.
    const QList<QWebSocket *> sockets = terminal->findChildren<QWebSocket *>();
    ASSERT_EQ(sockets.size(), 2);
    for (const QWebSocket *socket : sockets)
        EXPECT_LT(socket->bytesToWrite(), 3 * TermChannel::queueLimit);
    EXPECT_TRUE(waitUntil([&] { return fast.received() > flood && fast.tail().contains("end-42"); }, 30000));
    EXPECT_EQ(fast.sizeFrames(), 1);

    // Once it reads again it gets a size frame and a replay that ends with the latest output.
    slow.release();
    ASSERT_TRUE(waitUntil([&] { return slow.sizeFrames() == 2 && slow.lastReplay().contains("end-42"); }, 30000))
        << slow.frames().join(u' ').toStdString();
    EXPECT_EQ(sizeFrame(slow.lastSize()), (QJsonObject{{QStringLiteral("cols"), 120}, {QStringLiteral("rows"), 32}}));
    EXPECT_LT(slow.received(), flood);

    // Then live output flows to it again.
    harness.call("POST", QStringLiteral("api/agents/") + id + QStringLiteral("/order"),
                 QJsonObject{{QStringLiteral("text"), QStringLiteral("echo after-$((5*5))")}});
    EXPECT_TRUE(waitUntil([&] { return slow.tail().contains("after-25"); }));
    EXPECT_EQ(slow.sizeFrames(), 2);
}

// A watcher's size frames resize the terminal and are not answered: the watcher keeps its
// screen, sized as it asked, however many frames it sends.
TEST(TerminalStream, SizeFramesResizeTheTerminalWithoutAReplay)
{
    RunnerHarness harness;
    const QString id = harness.addShellAgentInNewRepository();
    Watcher watcher(harness.url(QStringLiteral("ws/term/") + id));
    ASSERT_TRUE(watcher.waitConnected());
    watcher.socket.sendBinaryMessage(QByteArrayLiteral("echo full-$((2+2))\r"));
    Terminal *terminal = harness.runner().terminal(id);
    ASSERT_TRUE(waitUntil([&] { return watcher.allOutput().contains("full-4"); }));
    watcher.texts.clear();
    watcher.binaries.clear();

    constexpr int frames = 2000;
    for (int i = 0; i < frames; ++i)
        watcher.socket.sendTextMessage(QStringLiteral(R"({"cols":%1,"rows":%2})").arg(40 + i % 100).arg(10 + i % 30));
    watcher.socket.sendTextMessage(QStringLiteral(R"({"cols":200,"rows":50})"));
    ASSERT_TRUE(waitUntil([&] { return terminal->size() == QSize(200, 50); }, 20000));
    watcher.socket.sendBinaryMessage(QByteArrayLiteral("echo after-$((3*3))\r"));
    ASSERT_TRUE(waitUntil([&] { return watcher.allOutput().contains("after-9"); }));
    EXPECT_TRUE(watcher.texts.isEmpty()) << watcher.texts.join(u' ').toStdString();
    EXPECT_FALSE(watcher.allOutput().contains("full-4")) << "no replay of what the watcher holds";
}

// A watcher that attaches later is shown each byte at the size it was printed for: the replay
// gives the size the oldest byte was printed at, and every size the terminal took after it,
// as xterm's sequence that sizes the text area. A shell clears the rows its prompt took at the
// size before; drawn at another size, those clears would take lines it printed.
TEST(TerminalStream, AReplayGivesEachSizeWhereTheTerminalTookIt)
{
    RunnerHarness harness;
    const QString id = harness.addShellAgentInNewRepository();
    Watcher first(harness.url(QStringLiteral("ws/term/") + id));
    ASSERT_TRUE(first.waitConnected());
    first.socket.sendBinaryMessage(QByteArrayLiteral("echo wide-$((1+1))\r"));
    ASSERT_TRUE(waitUntil([&] { return first.allOutput().contains("wide-2"); }));
    first.socket.sendTextMessage(QStringLiteral(R"({"cols":30,"rows":10})"));
    Terminal *terminal = harness.runner().terminal(id);
    ASSERT_TRUE(waitUntil([&] { return terminal->size() == QSize(30, 10); }));
    first.socket.sendBinaryMessage(QByteArrayLiteral("echo narrow-$((1+2))\r"));
    ASSERT_TRUE(waitUntil([&] { return first.allOutput().contains("narrow-3"); }));
    for (qsizetype i = 1; i < first.binaries.size(); ++i)
        EXPECT_FALSE(first.binaries[i].contains("\x1b[8;")) << "live output holds no size";

    Watcher later(harness.url(QStringLiteral("ws/term/") + id));
    ASSERT_TRUE(later.waitConnected());
    ASSERT_TRUE(waitUntil([&] { return !later.binaries.isEmpty(); }));
    const QByteArray replay = later.binaries.first();
    EXPECT_TRUE(replay.startsWith("\x1b[8;32;120t")) << replay.left(40).constData();
    const qsizetype resized = replay.indexOf("\x1b[8;10;30t");
    ASSERT_GT(resized, 0);
    EXPECT_LT(replay.indexOf("wide-2"), resized);
    EXPECT_GT(replay.lastIndexOf("narrow-3"), resized);
}

TEST(TerminalStream, ShellEchoesTypedInputToEveryWatcher)
{
    RunnerHarness harness;
    const QString id = harness.addShellAgentInNewRepository();
    Watcher typist(harness.url(QStringLiteral("ws/term/") + id));
    Watcher onlooker(harness.url(QStringLiteral("ws/term/") + id));
    ASSERT_TRUE(typist.waitConnected());
    ASSERT_TRUE(onlooker.waitConnected());

    // Attaching gives the terminal's size, then one replay frame.
    ASSERT_TRUE(waitUntil([&] { return !typist.binaries.isEmpty(); }));
    ASSERT_EQ(typist.texts.size(), 1);
    EXPECT_EQ(sizeFrame(typist.texts[0])[QLatin1String("cols")].toInt(), 120);

    typist.socket.sendBinaryMessage(QByteArrayLiteral("echo marker-$((6*7))\r"));
    EXPECT_TRUE(waitUntil([&] { return typist.allOutput().contains("marker-42"); })) << typist.allOutput().constData();
    EXPECT_TRUE(waitUntil([&] { return onlooker.allOutput().contains("marker-42"); }));

    // A size frame resizes the terminal, with no answer; the other watcher is not disturbed.
    const qsizetype textsBefore = onlooker.texts.size();
    typist.socket.sendTextMessage(QStringLiteral(R"({"cols":90,"rows":30})"));
    Terminal *terminal = harness.runner().terminal(id);
    ASSERT_TRUE(waitUntil([&] { return terminal->size() == QSize(90, 30); }));
    typist.socket.sendBinaryMessage(QByteArrayLiteral("stty size\r"));
    EXPECT_TRUE(waitUntil([&] { return typist.allOutput().contains("30 90"); })) << typist.allOutput().constData();
    EXPECT_EQ(typist.texts.size(), 1);
    EXPECT_EQ(onlooker.texts.size(), textsBefore);

    // An interrupt ends what runs in the foreground, so the next order is answered.
    // The program speaks once it leads the foreground, and its sleep outlasts the wait for
    // the answer, so only an interrupt lets the answer come.
    typist.socket.sendBinaryMessage(QByteArrayLiteral("sh -c 'echo going-$((1+1)); exec sleep 60'\r"));
    ASSERT_TRUE(waitUntil([&] { return typist.allOutput().contains("going-2"); }));
    EXPECT_EQ(harness.call("POST", QStringLiteral("api/agents/") + id + QStringLiteral("/interrupt")).status, 200);
    harness.call("POST", QStringLiteral("api/agents/") + id + QStringLiteral("/order"),
                 QJsonObject{{QStringLiteral("text"), QStringLiteral("echo back-$((3+4))")}});
    EXPECT_TRUE(waitUntil([&] { return typist.allOutput().contains("back-7"); }));

    // Text that is not a size frame is ignored: a size frame after it still resizes.
    typist.socket.sendTextMessage(QStringLiteral("hola"));
    typist.socket.sendTextMessage(QStringLiteral(R"({"cols":"x","rows":3})"));
    typist.socket.sendTextMessage(QStringLiteral(R"({"cols":92,"rows":30})"));
    ASSERT_TRUE(waitUntil([&] { return terminal->size() == QSize(92, 30); }));
    EXPECT_EQ(typist.texts.size(), 1);
}

// The watcher takes the first binary frame after a size frame as the replay: a terminal that
// has printed nothing yet still sends one, with its size alone, or its first output would be
// taken for it.
TEST(TerminalStream, ASilentTerminalStillSendsTheReplayFirst)
{
    RunnerHarness harness;
    const QString project = harness.addProject(harness.makeRepository(QStringLiteral("repo")));
    const QString id = harness.addProgramAgent(project, QStringLiteral("cat"));
    Terminal *terminal = harness.runner().terminal(id);
    ASSERT_TRUE(terminal);
    ASSERT_EQ(terminal->recent(), QByteArrayLiteral("\x1b[8;32;120t"));

    Watcher watcher(harness.url(QStringLiteral("ws/term/") + id));
    ASSERT_TRUE(watcher.waitConnected());
    ASSERT_TRUE(waitUntil([&] { return watcher.texts.size() == 1; }));
    watcher.socket.sendBinaryMessage(QByteArrayLiteral("hola\r"));
    ASSERT_TRUE(waitUntil([&] { return watcher.allOutput().contains("hola"); }));
    ASSERT_GE(watcher.binaries.size(), 2);
    EXPECT_EQ(watcher.binaries[0], QByteArrayLiteral("\x1b[8;32;120t")) << watcher.binaries[0].constData();
}

TEST(TerminalStream, ASizeFrameWithoutAreaIsIgnored)
{
    RunnerHarness harness;
    const QString id = harness.addShellAgentInNewRepository();
    Terminal *terminal = harness.runner().terminal(id);
    Watcher watcher(harness.url(QStringLiteral("ws/term/") + id));
    ASSERT_TRUE(watcher.waitConnected());
    // With the replay taken, the runner's queue is empty and would answer a frame at once.
    ASSERT_TRUE(waitUntil([&] { return watcher.texts.size() == 1 && !watcher.binaries.isEmpty(); }));

    for (const char *frame : {R"({"cols":0,"rows":30})", R"({"cols":90,"rows":0})", R"({"cols":-4,"rows":-2})"})
        watcher.socket.sendTextMessage(QString::fromLatin1(frame));
    // A good frame after them: frames are taken in order, so once it resized the terminal, any
    // of the others would have.
    watcher.socket.sendTextMessage(QStringLiteral(R"({"cols":91,"rows":31})"));
    ASSERT_TRUE(waitUntil([&] { return terminal->size() == QSize(91, 31); }));
    EXPECT_EQ(terminal->recent().count("\x1b[8;"), 2) << "the first size, then the good frame's";
    EXPECT_EQ(watcher.texts.size(), 1) << watcher.texts.join(u' ').toStdString();
}

// A watcher that goes away, closing or vanishing, leaves nothing behind on the terminal.
TEST(TerminalStream, AGoneWatcherIsReleased)
{
    RunnerHarness harness;
    const QString id = harness.addShellAgentInNewRepository();
    Terminal *terminal = harness.runner().terminal(id);
    const auto channels = [&] { return terminal->findChildren<TermChannel *>().size(); };
    for (const bool vanishes : {false, true}) {
        SCOPED_TRACE(vanishes ? "vanishes" : "closes");
        Watcher staying(harness.url(QStringLiteral("ws/term/") + id));
        {
            Watcher leaving(harness.url(QStringLiteral("ws/term/") + id));
            ASSERT_TRUE(staying.waitConnected());
            ASSERT_TRUE(leaving.waitConnected());
            ASSERT_TRUE(waitUntil([&] { return channels() == 2; }));
            if (vanishes)
                leaving.socket.abort();
            else
                leaving.socket.close();
        }
        EXPECT_TRUE(waitUntil([&] { return channels() == 1; }));
        EXPECT_EQ(terminal->findChildren<QWebSocket *>().size(), 1);

        // Output goes on to the watcher that stayed.
        staying.socket.sendBinaryMessage(QByteArrayLiteral("echo still-$((4*4))\r"));
        EXPECT_TRUE(waitUntil([&] { return staying.allOutput().contains("still-16"); }));
    }
}

// Output is gathered for a moment while terminals print, and a fast program's for a full
// chunk, but a key typed after a quiet spell must be echoed at once, through the socket. Both
// gatherings are made to last far longer than the test may wait: an echo held for either would
// never come.
TEST(TerminalStream, LoneKeystrokeIsEchoedWithoutGathering)
{
    RunnerHarness harness;
    const QString id = harness.addShellAgentInNewRepository();
    Watcher typist(harness.url(QStringLiteral("ws/term/") + id));
    ASSERT_TRUE(typist.waitConnected());
    // The key is typed once the prompt after the answer has come; the typed line itself does
    // not hold the prompt's text.
    typist.socket.sendBinaryMessage(QByteArrayLiteral("PS1=\"k$((2+3))> \"; echo ready-$((2*3))\r"));
    ASSERT_TRUE(waitUntil([&] {
        const QByteArray output = typist.allOutput();
        const qsizetype answer = output.indexOf("ready-6");
        return answer >= 0 && output.indexOf("k5> ", answer) > answer;
    })) << typist.allOutput().toStdString();

    TerminalReader::setWindowsForTesting(std::chrono::hours(1), std::chrono::hours(1));
    const auto restore = qScopeGuard(
        [] { TerminalReader::setWindowsForTesting(TerminalReader::restWindow, TerminalReader::gatherWindow); });
    const qsizetype frames = typist.binaries.size();
    typist.socket.sendBinaryMessage(QByteArrayLiteral("x"));
    ASSERT_TRUE(waitUntil([&] { return typist.binaries.size() > frames; }));
    EXPECT_EQ(typist.binaries.last(), QByteArrayLiteral("x"));
}

TEST(TerminalStream, UnknownTerminalIsClosed)
{
    RunnerHarness harness;
    Watcher watcher(harness.url(QStringLiteral("ws/term/nope")));
    EXPECT_TRUE(waitUntil([&] { return watcher.disconnected; }));
    EXPECT_TRUE(watcher.texts.isEmpty());
}

TEST(TerminalStream, RestartMovesWatchersToTheNewTerminal)
{
    RunnerHarness harness;
    const QString id = harness.addShellAgentInNewRepository();
    Watcher watcher(harness.url(QStringLiteral("ws/term/") + id));
    ASSERT_TRUE(watcher.waitConnected());
    harness.call("POST", QStringLiteral("api/agents/") + id + QStringLiteral("/restart"));
    // The old stream ends, so the client reconnects to the new program.
    EXPECT_TRUE(waitUntil([&] { return watcher.disconnected; }));
}

TEST(EventStream, SnapshotOnConnectAndCoalescedAfterChanges)
{
    RunnerHarness harness;
    const QString project = harness.addProject(harness.makeRepository(QStringLiteral("repo")));
    Watcher events(harness.url(QStringLiteral("ws/events")));
    ASSERT_TRUE(events.waitConnected());
    ASSERT_TRUE(waitUntil([&] { return events.texts.size() == 1; }));
    EXPECT_EQ(QJsonDocument::fromJson(events.texts[0].toUtf8()).object(), harness.state());

    // A burst of changes becomes a few messages, the last with the final state.
    QElapsedTimer clock;
    clock.start();
    for (int i = 1; i <= 20; ++i)
        harness.call("PATCH", QStringLiteral("api/projects/") + project,
                     QJsonObject{{QStringLiteral("name"), QStringLiteral("nombre-%1").arg(i)}});
    const qint64 elapsed = clock.elapsed();
    ASSERT_TRUE(waitUntil([&] {
        return QJsonDocument::fromJson(events.texts.last().toUtf8())
                   .object()[QLatin1String("projects")][0][QLatin1String("name")]
            == QStringLiteral("nombre-20");
    }));
    const qsizetype messages = events.texts.size() - 1;
    EXPECT_LE(messages, elapsed / EventChannel::intervalMs + 2);
    EXPECT_LT(messages, 20);
}

// A watcher that stops reading (a frozen application, a client that went away without closing)
// is owed only the latest state: what waits for it stays within about one snapshot however long
// it holds out, and the latest state reaches it once it reads again.
TEST(EventStream, HeldWatcherIsOwedOnlyTheLatestSnapshot)
{
    RunnerHarness harness;
    const QString project = harness.addProject(harness.makeRepository(QStringLiteral("repo")));
    const QString agent = harness.addShellAgent(project);
    // A large state, so that a few messages fill what the system buffers.
    const auto patch = [&](const QJsonObject &body) {
        ASSERT_EQ(harness.call("PATCH", QStringLiteral("api/agents/") + agent, body).status, 200);
    };
    patch({{QStringLiteral("instructions"), QString(400 * 1024, u'x')}});
    const qsizetype snapshot = QJsonDocument(harness.state()).toJson(QJsonDocument::Compact).size();
    // Text frames are counted as "size" frames by this watcher.
    ThreadWatcher events(harness.url(QStringLiteral("ws/events")));
    ASSERT_TRUE(waitUntil([&] { return events.sizeFrames() >= 1; }));
    events.hold();

    // Some 40 messages, many times what the system buffers.
    for (int i = 1; i <= 40; ++i) {
        patch({{QStringLiteral("name"), QStringLiteral("nombre-%1").arg(i)}});
        corvane::test::runPast(std::chrono::milliseconds(EventChannel::intervalMs));
    }
    const QList<QWebSocket *> sockets = harness.runner().events().findChildren<QWebSocket *>();
    ASSERT_EQ(sockets.size(), 1);
    EXPECT_LE(sockets[0]->bytesToWrite(), snapshot + 1024);

    events.release();
    EXPECT_TRUE(waitUntil([&] {
        return QJsonDocument::fromJson(events.lastSize().toUtf8())
                   .object()[QLatin1String("agents")][0][QLatin1String("name")]
            == QStringLiteral("nombre-40");
    }));
}

TEST(TerminalStream, ShellBesideAnAgentHasItsOwnSession)
{
    RunnerHarness harness;
    const QString agent = harness.addShellAgentInNewRepository();
    const auto reply = harness.call("POST", QStringLiteral("api/agents/") + agent + QStringLiteral("/shell"));
    const QString session = reply.json()[QLatin1String("session")].toString();
    ASSERT_FALSE(session.isEmpty());
    EXPECT_NE(session, agent);

    Watcher drawer(harness.url(QStringLiteral("ws/term/") + session));
    ASSERT_TRUE(drawer.waitConnected());
    drawer.socket.sendBinaryMessage(QByteArrayLiteral("pwd; echo drawer-$((1+1))\r"));
    EXPECT_TRUE(waitUntil([&] { return drawer.allOutput().contains("drawer-2"); }));
    EXPECT_TRUE(drawer.allOutput().contains(harness.agent(agent)[QLatin1String("cwd")].toString().toUtf8()));

    // The session ends with its shell.
    drawer.socket.sendBinaryMessage(QByteArrayLiteral("exit\r"));
    EXPECT_TRUE(waitUntil([&] { return drawer.disconnected; }));
    EXPECT_EQ(harness.call("POST", QStringLiteral("api/agents/nope/shell")).status, 404);
}

TEST(TerminalStream, ProgramEndIsSeenWhileABackgroundJobHoldsTheTerminal)
{
    RunnerHarness harness;
    const QString id = harness.addShellAgentInNewRepository();
    Watcher watcher(harness.url(QStringLiteral("ws/term/") + id));
    ASSERT_TRUE(watcher.waitConnected());
    // The job outlasts every wait below: the end is seen only by watching the program itself,
    // not by waiting for the terminal to close.
    watcher.socket.sendBinaryMessage(QByteArrayLiteral("sleep 120 & echo job-$! last-$((2*4)); exit 0\r"));
    EXPECT_TRUE(waitUntil([&] { return harness.agent(id)[QLatin1String("status")] == QStringLiteral("exited"); }));
    EXPECT_TRUE(waitUntil([&] { return watcher.allOutput().contains("last-8"); }));
    const QRegularExpressionMatch job =
        QRegularExpression(QStringLiteral("job-(\\d+)")).match(QString::fromUtf8(watcher.allOutput()));
    ASSERT_TRUE(job.hasMatch());
    ::kill(pid_t(job.captured(1).toInt()), SIGKILL);
}

TEST(AgentActivity, ProgramWorksWhilePrintingAndIsReadyAfterAQuietSpell)
{
    RunnerHarness harness;
    const QString project = harness.addProject(harness.makeRepository(QStringLiteral("repo")));
    Watcher events(harness.url(QStringLiteral("ws/events")));
    ASSERT_TRUE(events.waitConnected());
    const QString program = harness.addProgramAgent(project, QStringLiteral("cat"));
    const QString shell = harness.addShellAgent(project);
    const auto status = [&](const QString &id) { return harness.agent(id)[QLatin1String("status")].toString(); };
    // The statuses the event stream carried for the program, each change once. A working
    // spell lasts only the (short) quiet spell of the tests: the stream, which publishes
    // every change, is where it is sure to be seen on a slow machine, and the stream trails
    // the runner's own state, so the test waits on what the stream shows.
    const auto streamed = [&] {
        QStringList seen;
        for (const QString &text : std::as_const(events.texts)) {
            for (const QJsonValue &agent :
                 QJsonDocument::fromJson(text.toUtf8()).object()[QLatin1String("agents")].toArray())
                if (agent[QLatin1String("id")].toString() == program
                    && seen.value(seen.size() - 1) != agent[QLatin1String("status")].toString())
                    seen << agent[QLatin1String("status")].toString();
        }
        return seen.join(u' ');
    };

    // A program that has started and printed nothing settles into ready.
    ASSERT_TRUE(waitUntil([&] { return streamed().endsWith(QLatin1String("working ready")); }))
        << streamed().toStdString();
    EXPECT_EQ(status(program), QStringLiteral("ready"));
    harness.call("POST", QStringLiteral("api/agents/") + program + QStringLiteral("/order"),
                 QJsonObject{{QStringLiteral("text"), QStringLiteral("hola")}});
    EXPECT_TRUE(waitUntil([&] { return streamed().endsWith(QLatin1String("working ready working ready")); }))
        << streamed().toStdString();
    EXPECT_EQ(status(program), QStringLiteral("ready"));

    // A shell keeps "running" however much it prints.
    Watcher shellOutput(harness.url(QStringLiteral("ws/term/") + shell));
    ASSERT_TRUE(shellOutput.waitConnected());
    harness.call("POST", QStringLiteral("api/agents/") + shell + QStringLiteral("/order"),
                 QJsonObject{{QStringLiteral("text"), QStringLiteral("seq 1000")}});
    EXPECT_TRUE(waitUntil([&] { return shellOutput.allOutput().contains("\n1000"); }));
    EXPECT_EQ(status(shell), QStringLiteral("running"));

    // A stopped program's last quiet spell does not bring it back.
    harness.call("POST", QStringLiteral("api/agents/") + program + QStringLiteral("/order"),
                 QJsonObject{{QStringLiteral("text"), QStringLiteral("otra")}});
    harness.call("POST", QStringLiteral("api/agents/") + program + QStringLiteral("/stop"));
    ASSERT_TRUE(waitUntil([&] { return status(program) == QLatin1String("stopped"); }));
    corvane::test::runPast(RunnerHarness::quietSpell);
    EXPECT_EQ(status(program), QStringLiteral("stopped"));
}
