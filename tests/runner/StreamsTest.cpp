#include "RunnerHarness.h"

#include "runner/EventChannel.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace corvane::runner;
using namespace corvane::runner::test;

namespace {

QJsonObject sizeFrame(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

} // namespace

TEST(TerminalStream, ShellEchoesTypedInputToEveryWatcher)
{
    RunnerHarness harness;
    const QString id = harness.addShellAgent(harness.addProject(harness.makeRepository(QStringLiteral("repo"))));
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

    // A size frame resizes the terminal and is answered with the size and a replay
    // that holds what was shown so far; the other watcher is not disturbed.
    const qsizetype textsBefore = onlooker.texts.size();
    typist.binaries.clear();
    typist.socket.sendTextMessage(QStringLiteral(R"({"cols":90,"rows":30})"));
    ASSERT_TRUE(waitUntil([&] { return typist.texts.size() == 2 && !typist.binaries.isEmpty(); }));
    EXPECT_EQ(sizeFrame(typist.texts[1]), (QJsonObject{{QStringLiteral("cols"), 90}, {QStringLiteral("rows"), 30}}));
    EXPECT_TRUE(typist.binaries.first().contains("marker-42"));
    typist.socket.sendBinaryMessage(QByteArrayLiteral("stty size\r"));
    EXPECT_TRUE(waitUntil([&] { return typist.allOutput().contains("30 90"); })) << typist.allOutput().constData();
    EXPECT_EQ(onlooker.texts.size(), textsBefore);

    // An interrupt ends what runs in the foreground, so the next order is answered.
    typist.socket.sendBinaryMessage(QByteArrayLiteral("sleep 20\r"));
    waitUntil([] { return false; }, 200);
    EXPECT_EQ(harness.call("POST", QStringLiteral("api/agents/") + id + QStringLiteral("/interrupt")).status, 200);
    harness.call("POST", QStringLiteral("api/agents/") + id + QStringLiteral("/order"),
                 QJsonObject{{QStringLiteral("text"), QStringLiteral("echo back-$((3+4))")}});
    EXPECT_TRUE(waitUntil([&] { return typist.allOutput().contains("back-7"); }));

    // Text that is not a size frame is ignored.
    typist.socket.sendTextMessage(QStringLiteral("hola"));
    typist.socket.sendTextMessage(QStringLiteral(R"({"cols":"x","rows":3})"));
    waitUntil([] { return false; }, 100);
    EXPECT_EQ(typist.texts.size(), 2);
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
    const QString id = harness.addShellAgent(harness.addProject(harness.makeRepository(QStringLiteral("repo"))));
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
        return QJsonDocument::fromJson(events.texts.last().toUtf8()).object()[QLatin1String("projects")][0][QLatin1String("name")]
            == QStringLiteral("nombre-20");
    }));
    const qsizetype messages = events.texts.size() - 1;
    EXPECT_LE(messages, elapsed / EventChannel::intervalMs + 2);
    EXPECT_LT(messages, 20);
}

TEST(TerminalStream, ShellBesideAnAgentHasItsOwnSession)
{
    RunnerHarness harness;
    const QString agent = harness.addShellAgent(harness.addProject(harness.makeRepository(QStringLiteral("repo"))));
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
    const QString id = harness.addShellAgent(harness.addProject(harness.makeRepository(QStringLiteral("repo"))));
    Watcher watcher(harness.url(QStringLiteral("ws/term/") + id));
    ASSERT_TRUE(watcher.waitConnected());
    watcher.socket.sendBinaryMessage(QByteArrayLiteral("sleep 3 & echo last-$((2*4)); exit 0\r"));
    EXPECT_TRUE(waitUntil([&] { return harness.agent(id)[QLatin1String("status")] == QStringLiteral("exited"); }));
    EXPECT_TRUE(waitUntil([&] { return watcher.allOutput().contains("last-8"); }));
}
