#include "RunnerHarness.h"

#include <QFile>
#include <QJsonArray>

#include <gtest/gtest.h>

using namespace corvane::runner::test;

TEST(Persistence, StateSurvivesARestartWithAgentsStopped)
{
    RunnerHarness harness;
    const QString project = harness.addProject(harness.makeRepository(QStringLiteral("repo")));
    const QString agent = harness.addShellAgent(project);
    harness.call("PATCH", QStringLiteral("api/agents/") + agent,
                 QJsonObject{{QStringLiteral("x"), 300}, {QStringLiteral("color"), QStringLiteral("#00ff00")}});
    harness.call("POST", QStringLiteral("api/accounts"), QJsonObject{{QStringLiteral("label"), QStringLiteral("Trabajo")}});
    harness.call("POST", QStringLiteral("api/routines"),
                 QJsonObject{{QStringLiteral("name"), QStringLiteral("Cada hora")}, {QStringLiteral("project_id"), project},
                             {QStringLiteral("agent_kind"), QStringLiteral("shell")}, {QStringLiteral("prompt"), QStringLiteral("ls")},
                             {QStringLiteral("schedule"), QJsonObject{{QStringLiteral("kind"), QStringLiteral("every")}}},
                             {QStringLiteral("into"), QStringLiteral("new_agent")}, {QStringLiteral("enabled"), true}});
    harness.call("PUT", QStringLiteral("api/settings/accounts"), QJsonObject{{QStringLiteral("stop_at_limit"), true}});
    const QJsonObject before = harness.state();

    harness.restart();
    const QJsonObject after = harness.state();
    EXPECT_EQ(after[QLatin1String("projects")][0][QLatin1String("id")], project);
    EXPECT_EQ(after[QLatin1String("accounts")], before[QLatin1String("accounts")]);
    EXPECT_EQ(after[QLatin1String("routines")], before[QLatin1String("routines")]);
    EXPECT_EQ(after[QLatin1String("stop_at_limit")], true);
    QJsonObject restored = harness.agent(agent);
    EXPECT_EQ(restored[QLatin1String("status")], QStringLiteral("stopped"));
    EXPECT_EQ(restored[QLatin1String("x")].toDouble(), 300);
    EXPECT_EQ(restored[QLatin1String("color")], QStringLiteral("#00ff00"));
    EXPECT_FALSE(restored.contains(QLatin1String("runner"))) << "internal fields stay out of the snapshot";

    // A stopped agent can be started again.
    harness.call("POST", QStringLiteral("api/agents/") + agent + QStringLiteral("/restart"));
    EXPECT_TRUE(waitUntil([&] { return harness.agent(agent)[QLatin1String("status")] == QStringLiteral("running"); }));
}

TEST(Persistence, UnreadableStateStartsEmpty)
{
    RunnerHarness first;
    const QString home = first.home();
    QFile file(home + QStringLiteral("/state.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{ truncated");
    file.close();
    RunnerHarness second(home);
    EXPECT_TRUE(second.state()[QLatin1String("agents")].toArray().isEmpty());
}
