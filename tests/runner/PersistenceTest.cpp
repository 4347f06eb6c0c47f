#include "RunnerHarness.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace corvane::runner::test;

namespace {

QString statePath(const QString &home)
{
    return home + QStringLiteral("/state.json");
}

qint64 journalSize(const QString &home)
{
    return QFileInfo(home + QStringLiteral("/state.journal")).size();
}

void append(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write(bytes);
}

QString setRole(RunnerHarness &harness, const QString &agent, const QString &role)
{
    const auto response = harness.call("PATCH", QStringLiteral("api/agents/") + agent,
                                       QJsonObject{{QStringLiteral("role"), role}});
    EXPECT_EQ(response.status, 200);
    return role;
}

} // namespace

// Whether the runner stopped cleanly or was killed, what it acknowledged is kept.
class Persistence : public testing::TestWithParam<bool> {
protected:
    void restart(RunnerHarness &harness)
    {
        if (GetParam())
            harness.restartAfterKill();
        else
            harness.restart();
    }
};

INSTANTIATE_TEST_SUITE_P(Stop, Persistence, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool> &info) { return info.param ? "Killed" : "Clean"; });

TEST_P(Persistence, StateSurvivesARestartWithAgentsStopped)
{
    RunnerHarness harness;
    const QString project = harness.addProject(harness.makeRepository(QStringLiteral("repo")));
    const QString agent = harness.addShellAgent(project);
    const QString gone = harness.addShellAgent(project);
    harness.call("PATCH", QStringLiteral("api/agents/") + agent,
                 QJsonObject{{QStringLiteral("x"), 300}, {QStringLiteral("color"), QStringLiteral("#00ff00")}});
    harness.call("DELETE", QStringLiteral("api/agents/") + gone);
    harness.call("POST", QStringLiteral("api/accounts"),
                 QJsonObject{{QStringLiteral("label"), QStringLiteral("Trabajo")}});
    harness.call(
        "POST", QStringLiteral("api/routines"),
        QJsonObject{{QStringLiteral("name"), QStringLiteral("Cada hora")},
                    {QStringLiteral("project_id"), project},
                    {QStringLiteral("agent_kind"), QStringLiteral("shell")},
                    {QStringLiteral("prompt"), QStringLiteral("ls")},
                    {QStringLiteral("schedule"), QJsonObject{{QStringLiteral("kind"), QStringLiteral("every")}}},
                    {QStringLiteral("into"), QStringLiteral("new_agent")},
                    {QStringLiteral("enabled"), true}});
    harness.call("PUT", QStringLiteral("api/settings/accounts"), QJsonObject{{QStringLiteral("stop_at_limit"), true}});
    const QJsonObject before = harness.state();

    restart(harness);
    const QJsonObject after = harness.state();
    EXPECT_EQ(after[QLatin1String("projects")][0][QLatin1String("id")], project);
    EXPECT_EQ(after[QLatin1String("accounts")], before[QLatin1String("accounts")]);
    EXPECT_EQ(after[QLatin1String("routines")], before[QLatin1String("routines")]);
    EXPECT_EQ(after[QLatin1String("stop_at_limit")], true);
    EXPECT_EQ(after[QLatin1String("agents")].toArray().size(), 1);
    QJsonObject restored = harness.agent(agent);
    EXPECT_EQ(restored[QLatin1String("status")], QStringLiteral("stopped"));
    EXPECT_EQ(restored[QLatin1String("x")].toDouble(), 300);
    EXPECT_EQ(restored[QLatin1String("color")], QStringLiteral("#00ff00"));
    EXPECT_FALSE(restored.contains(QLatin1String("runner"))) << "internal fields stay out of the snapshot";

    // A stopped agent can be started again.
    harness.call("POST", QStringLiteral("api/agents/") + agent + QStringLiteral("/restart"));
    EXPECT_TRUE(waitUntil([&] { return harness.agent(agent)[QLatin1String("status")] == QStringLiteral("running"); }));
}

TEST(Persistence, ChangesGoToTheJournalUntilItIsAsLargeAsTheState)
{
    RunnerHarness harness;
    const QString agent = harness.addShellAgentInNewRepository();
    harness.restart(); // a clean stop writes the whole state
    QFile state(statePath(harness.home()));
    ASSERT_TRUE(state.open(QIODevice::ReadOnly));
    const QByteArray written = state.readAll();
    state.close();
    EXPECT_EQ(journalSize(harness.home()), 0);

    // Small changes leave the state file alone.
    qint64 journal = 0;
    for (int i = 0; i < 3; ++i) {
        setRole(harness, agent, QStringLiteral("papel %1").arg(i));
        EXPECT_GT(journalSize(harness.home()), journal);
        journal = journalSize(harness.home());
    }
    ASSERT_TRUE(state.open(QIODevice::ReadOnly));
    EXPECT_EQ(state.readAll(), written);
    state.close();

    // Once the journal is long, the state is written whole and the journal emptied.
    QString last;
    for (int i = 0; i < 3; ++i)
        last = setRole(harness, agent, QString(100 * 1024, QChar(u'a' + i)));
    EXPECT_TRUE(waitUntil([&] { return journalSize(harness.home()) == 0; }));
    ASSERT_TRUE(state.open(QIODevice::ReadOnly));
    const QJsonArray agents = QJsonDocument::fromJson(state.readAll())[QLatin1String("agents")].toArray();
    ASSERT_EQ(agents.size(), 1);
    EXPECT_EQ(agents[0][QLatin1String("role")].toString(), last);

    harness.restartAfterKill();
    EXPECT_EQ(harness.agent(agent)[QLatin1String("role")].toString(), last);
}

TEST(Persistence, LastLineCutShortByACrashIsDropped)
{
    RunnerHarness harness;
    const QString agent = harness.addShellAgentInNewRepository();
    setRole(harness, agent, QStringLiteral("antes"));
    harness.restartAfterKill([](const QString &home) {
        append(home + QStringLiteral("/state.journal"), R"({"put":"agents","record":{"id":"zz","kind":"sh)");
    });
    EXPECT_EQ(harness.agent(agent)[QLatin1String("role")], QStringLiteral("antes"));
    EXPECT_EQ(harness.state()[QLatin1String("agents")].toArray().size(), 1);

    // The next change is not glued to the cut line.
    setRole(harness, agent, QStringLiteral("después"));
    harness.restartAfterKill();
    EXPECT_EQ(harness.agent(agent)[QLatin1String("role")], QStringLiteral("después"));
}

TEST(Persistence, UnreadableStateStartsEmptyWithoutItsJournal)
{
    RunnerHarness first;
    first.addProject(first.makeRepository(QStringLiteral("repo")));
    const QString home = first.home();
    first.restartAfterKill([](const QString &copy) {
        QFile file(statePath(copy));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{ truncated");
    });
    EXPECT_TRUE(first.state()[QLatin1String("projects")].toArray().isEmpty());
    EXPECT_TRUE(first.state()[QLatin1String("agents")].toArray().isEmpty());
    QFile aside(statePath(first.home()) + QStringLiteral(".unreadable"));
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), "{ truncated");

    // The journal of the lost state does not come back later.
    first.call("PUT", QStringLiteral("api/settings/accounts"), QJsonObject{{QStringLiteral("auto_switch"), true}});
    first.restartAfterKill();
    EXPECT_TRUE(first.state()[QLatin1String("projects")].toArray().isEmpty());
    EXPECT_EQ(first.state()[QLatin1String("auto_switch")], true);
}
