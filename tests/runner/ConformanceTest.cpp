/*
 * Fills a runner with projects, agents, an account and a routine through its HTTP interface, then
 * feeds the resulting state to corvane::SnapshotDecoder. The setup order matters: later records
 * use the ids returned for the project and the account. Repository details may appear after the
 * requests have been answered, so the test waits for them before taking the snapshot it decodes.
 */
#include "RunnerHarness.h"

#include "link/DecodeError.h"
#include "link/SnapshotDecoder.h"
#include "runner/ProjectRegistry.h"

#include <QDir>
#include <QJsonArray>
#include <QProcess>

#include <gtest/gtest.h>

using namespace corvane::runner::test;

// The snapshot the runner builds, with every kind of record in it, is one the
// application's own decoder accepts.
TEST(RunnerConformance, ClientDecodesAFullSnapshot)
{
    RunnerHarness harness;
    const QString repo = harness.makeRepository(QStringLiteral("repo"));
    QDir().mkpath(repo + QStringLiteral("/packages"));
    harness.makeRepository(QStringLiteral("repo/packages/web"));
    // The wait further down expects this SSH address to appear as "acme/repo" in the project's
    // github field.
    QProcess::execute(QStringLiteral("git"),
                      {QStringLiteral("-C"), repo, QStringLiteral("remote"), QStringLiteral("add"),
                       QStringLiteral("origin"), QStringLiteral("git@github.com:acme/repo.git")});
    const QString project = harness.addProject(repo);
    harness.runner().projects().refresh();
    const QString shell = harness.addShellAgent(project);
    // Archiving and colouring the shell agent puts these optional fields in the snapshot; the
    // agent still counts among the three expected.
    harness.call("PATCH", QStringLiteral("api/agents/") + shell,
                 QJsonObject{{QStringLiteral("archived"), true}, {QStringLiteral("color"), QStringLiteral("#ff8800")}});
    const QString account = harness
                                .call("POST", QStringLiteral("api/accounts"),
                                      QJsonObject{{QStringLiteral("label"), QStringLiteral("Casa")}})
                                .json()[QLatin1String("id")]
                                .toString();
    // This agent fills the fields the other two leave out: an account, a model, a worktree and a
    // folder inside the project, which is the nested repository made above.
    harness.call("POST", QStringLiteral("api/agents"),
                 QJsonObject{{QStringLiteral("kind"), QStringLiteral("claude")},
                             {QStringLiteral("project_id"), project},
                             {QStringLiteral("account_id"), account},
                             {QStringLiteral("model"), QStringLiteral("opus")},
                             {QStringLiteral("worktree"), true},
                             {QStringLiteral("folder"), QStringLiteral("packages/web")}});
    // The sleep keeps the process alive well beyond the few requests that remain.
    harness.call("POST", QStringLiteral("api/agents"),
                 QJsonObject{{QStringLiteral("kind"), QStringLiteral("cli")},
                             {QStringLiteral("cli"), QStringLiteral("custom")},
                             {QStringLiteral("command"), QStringLiteral("sleep 30")},
                             {QStringLiteral("project_id"), project}});
    harness.call("POST", QStringLiteral("api/routines"),
                 QJsonObject{{QStringLiteral("name"), QStringLiteral("Diaria")},
                             {QStringLiteral("project_id"), project},
                             {QStringLiteral("agent_kind"), QStringLiteral("claude")},
                             {QStringLiteral("prompt"), QStringLiteral("revisa")},
                             {QStringLiteral("schedule"),
                              QJsonObject{{QStringLiteral("kind"), QStringLiteral("daily")},
                                          {QStringLiteral("days"), QJsonArray{1, 3, 5}}}},
                             {QStringLiteral("into"), QStringLiteral("same_agent")},
                             {QStringLiteral("enabled"), true}});
    // Runs the scheduler's step directly, so the test need not wait for a timer.
    harness.runner().scheduler().tick();
    // Missing keys and indexes in QJsonValue read as undefined, so the condition is simply false
    // until both the project's github name and the nested folder's repository are there. Decoding
    // earlier could pass without having met those records.
    ASSERT_TRUE(waitUntil([&] {
        const QJsonObject p = harness.state()[QLatin1String("projects")][0].toObject();
        return p[QLatin1String("repo")][QLatin1String("github")] == QStringLiteral("acme/repo")
            && p[QLatin1String("folders")][0][QLatin1String("repo")].isObject();
    }));

    const QByteArray json = harness.call("GET", QStringLiteral("api/state")).body;
    corvane::SnapshotDecoder decoder;
    try {
        const corvane::Snapshot snapshot = decoder.decode(json);
        EXPECT_EQ(snapshot.projects.size(), 1);
        EXPECT_EQ(snapshot.agents.size(), 3);
        EXPECT_EQ(snapshot.accounts.size(), 1);
        // Has to be an ASSERT: the next line dereferences the optional.
        ASSERT_TRUE(snapshot.routines.has_value());
        EXPECT_EQ(snapshot.routines->size(), 1);
    } catch (const corvane::DecodeError &error) {
        // The JSON is printed with the decoder's message, so the offending record can be found
        // from the test log.
        FAIL() << error.what() << "\n" << json.constData();
    }
}
