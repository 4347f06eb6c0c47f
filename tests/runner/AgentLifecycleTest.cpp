/*
 * Drives a runner through its requests and checks what becomes of the agents' real processes: who
 * receives an order, what a restart repeats, where an agent works and what is left once it ends.
 * Requests name agents by id, while effects are read from the runner's state, the terminals'
 * recent output, git, or counts of running jobs. Programs act in their own time, so a 200 only
 * means that the request was accepted, and their effects are awaited with waitUntil.
 */
#include "RunnerHarness.h"

#include "runner/AgentRegistry.h"
#include "runner/Terminal.h"
#include "support/ScopedEnv.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QProcess>

#include <gtest/gtest.h>

using namespace corvane::runner;
using namespace corvane::runner::test;
using corvane::test::ScopedEnv;

namespace {

// "a1" with "stop" gives "api/agents/a1/stop". Without an action it is the path of the agent
// itself, which PATCH and DELETE use.
QString agentPath(const QString &id, const QString &action = {})
{
    return QStringLiteral("api/agents/") + id + (action.isEmpty() ? QString() : u'/' + action);
}

// Returns once the runner has accepted the order, not once the program has acted on it. A failed
// ASSERT here ends only this helper, so the calling test carries on and fails at its own wait.
void order(RunnerHarness &harness, const QString &id, const QString &text)
{
    ASSERT_EQ(harness.call("POST", agentPath(id, QStringLiteral("order")), QJsonObject{{QStringLiteral("text"), text}})
                  .status,
              200);
}

// Stand-ins for the conversation tools, first on PATH: each prints the arguments it was
// started with on one line, then stays running.
class FakeTools {
public:
    // Create it before any agent that should find these tools, and keep it alive as long as agents
    // are started or restarted. The earlier PATH stays behind the folder because the scripts still
    // need the real `cat`.
    explicit FakeTools(const QString &folder)
        : m_path("PATH", folder + QStringLiteral(":") + qEnvironmentVariable("PATH"))
    {
        QDir().mkpath(folder);
        for (const char *tool : {"claude", "codex"}) {
            QFile script(folder + u'/' + QLatin1String(tool));
            // ADD_FAILURE, since gtest's ASSERT macros return from the function and cannot be used
            // in a constructor.
            if (!script.open(QIODevice::WriteOnly))
                ADD_FAILURE() << "cannot write " << tool;
            // printf repeats its format for each argument, so the brackets show where one ends: a
            // prompt passed whole prints "[hola mundo]", one split at the space "[hola] [mundo]".
            // `exec cat` then keeps the program running and reading its terminal.
            script.write("#!/bin/sh\nprintf 'args:'; printf ' [%s]' \"$@\"; printf '\\n'; exec cat\n");
            script.close();
            // A newly written file has no execute permission, and the search through PATH would
            // pass it over.
            script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
        }
    }

private:
    ScopedEnv m_path;
};

} // namespace

// Removing an agent moves the ones after it in the registry's list: every later action must
// still reach the agent it names, never its new neighbour.
TEST(RunnerAgents, ActionsReachTheirAgentAfterAnotherIsRemoved)
{
    RunnerHarness harness;
    const QString project = harness.addProject(harness.makeRepository(QStringLiteral("repo")));
    const QString first = harness.addShellAgent(project);
    const QString second = harness.addShellAgent(project);
    const QString third = harness.addShellAgent(project);
    // Both pointers are taken before the removal, so that the test can tell afterwards whether an
    // id still leads to the same Terminal.
    Terminal *secondTerminal = harness.runner().terminal(second);
    Terminal *thirdTerminal = harness.runner().terminal(third);
    ASSERT_TRUE(secondTerminal && thirdTerminal);

    ASSERT_EQ(harness.call("DELETE", agentPath(first)).status, 200);

    EXPECT_EQ(harness.call("PATCH", agentPath(second), QJsonObject{{QStringLiteral("name"), QStringLiteral("segundo")}})
                  .status,
              200);
    const auto name = [&](const QString &id) {
        return harness.agent(id)[QLatin1String("name")].toString().toStdString();
    };
    EXPECT_EQ(name(second), "segundo");
    EXPECT_EQ(name(third), "terminal-1");

    EXPECT_EQ(harness.runner().terminal(second), secondTerminal);
    Watcher watcher(harness.url(QStringLiteral("ws/term/") + second));
    ASSERT_TRUE(watcher.waitConnected());
    // The shell has to work out the sum. The terminal's echo of the typed line shows only
    // "$((6*7))", so "second-42" proves that the order was run and not merely typed.
    order(harness, second, QStringLiteral("echo second-$((6*7))"));
    EXPECT_TRUE(waitUntil([&] { return watcher.allOutput().contains("second-42"); }))
        << watcher.allOutput().constData();
    EXPECT_TRUE(secondTerminal->recent().contains("second-42"));
    // Checked after the second agent's output has arrived, when an order gone astray would have
    // had its chance to show up here.
    EXPECT_FALSE(thirdTerminal->recent().contains("second-42"));

    // Now the third agent moves to the front of the list. The order below shows that it still
    // answers to its id after two moves.
    ASSERT_EQ(harness.call("DELETE", agentPath(second)).status, 200);
    const QJsonArray agents = harness.state()[QLatin1String("agents")].toArray();
    ASSERT_EQ(agents.size(), 1);
    EXPECT_EQ(agents[0][QLatin1String("id")].toString().toStdString(), third.toStdString());
    EXPECT_TRUE(thirdTerminal->isRunning());
    order(harness, third, QStringLiteral("echo third-$((2+3))"));
    EXPECT_TRUE(waitUntil([&] { return thirdTerminal->recent().contains("third-5"); }));
}

// A prompt given at creation is the program's first order, once: a restart starts the program
// without it. Conversation tools take it as an argument; other tools get it typed and submitted.
TEST(RunnerAgents, APromptIsSentOnceAndNotAgainOnRestart)
{
    RunnerHarness harness;
    const FakeTools tools(harness.folder() + QStringLiteral("/bin"));
    const QString project = harness.addProject(harness.makeRepository(QStringLiteral("repo")));
    const QString prompt = QStringLiteral("hola mundo");
    // A tool that reads one line: "got:" shows that the line was submitted, not just typed.
    const QString readsOneLine = QStringLiteral(R"(sh -c 'echo listo; read line; echo "got:$line"; exec cat')");
    struct Case {
        const char *kind;
        QByteArray started; // printed once the program has read its start
        QByteArray prompted; // printed when the prompt reached it
    };
    // The conversation tools show the prompt among their arguments. The custom command shows it
    // only after its `read` has returned, which takes the submitted line.
    const Case cases[] = {
        {"claude", "args:", "args: [hola mundo]"},
        {"codex", "args:", "args: [hola mundo]"},
        {"cli", "listo", "got:hola mundo"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        QJsonObject body{{QStringLiteral("kind"), QString::fromLatin1(c.kind)},
                         {QStringLiteral("project_id"), project},
                         {QStringLiteral("prompt"), prompt}};
        if (QLatin1String(c.kind) == QLatin1String("cli")) {
            body.insert(QStringLiteral("cli"), QStringLiteral("custom"));
            body.insert(QStringLiteral("command"), readsOneLine);
        }
        const auto created = harness.call("POST", QStringLiteral("api/agents"), body);
        ASSERT_EQ(created.status, 200) << qPrintable(created.error());
        const QString id = created.json()[QLatin1String("id")].toString();
        Terminal *first = harness.runner().terminal(id);
        ASSERT_TRUE(first) << qPrintable(harness.agent(id)[QLatin1String("detail")].toString());
        EXPECT_TRUE(waitUntil([&] { return first->recent().contains(c.prompted); })) << first->recent().constData();

        ASSERT_EQ(harness.call("POST", agentPath(id, QStringLiteral("restart"))).status, 200);
        Terminal *second = harness.runner().terminal(id);
        // A restart puts a new Terminal in the old one's place, so `first` is only compared from
        // here on and no longer read.
        ASSERT_TRUE(second && second != first);
        // Without this wait the check for a missing prompt could pass simply because the program
        // had not started yet.
        ASSERT_TRUE(waitUntil([&] { return second->recent().contains(c.started); })) << second->recent().constData();
        // A prompt would be typed a moment after the start: once that moment is over, a line
        // typed now comes after it.
        corvane::test::runPast(AgentRegistry::promptDelay);
        // "\r" is what the Enter key sends. Output keeps its order, so once "marca" is visible,
        // anything typed earlier is visible too.
        second->write("marca\r");
        ASSERT_TRUE(waitUntil([&] { return second->recent().contains("marca"); })) << second->recent().constData();
        // Looks for the bare prompt and not for c.prompted, which also catches one that was typed
        // but never submitted.
        EXPECT_FALSE(second->recent().contains(prompt.toUtf8())) << second->recent().constData();
    }
}

// The wish for a copy is ignored, not refused: the request succeeds, the agent has no "worktree"
// and it works in the repository itself.
TEST(RunnerAgents, AShellNeverGetsAnIsolatedCopy)
{
    RunnerHarness harness;
    const QString repository = harness.makeRepository(QStringLiteral("repo"));
    const QString project = harness.addProject(repository);
    const auto created = harness.call("POST", QStringLiteral("api/agents"),
                                      QJsonObject{{QStringLiteral("kind"), QStringLiteral("shell")},
                                                  {QStringLiteral("project_id"), project},
                                                  {QStringLiteral("worktree"), true}});
    ASSERT_EQ(created.status, 200);
    const QJsonObject agent = harness.agent(created.json()[QLatin1String("id")].toString());
    EXPECT_FALSE(agent.contains(QLatin1String("worktree")));
    EXPECT_EQ(agent[QLatin1String("cwd")].toString().toStdString(), repository.toStdString());

    QProcess worktrees;
    worktrees.start(QStringLiteral("git"),
                    {QStringLiteral("-C"), repository, QStringLiteral("worktree"), QStringLiteral("list")});
    worktrees.waitForFinished();
    // git prints one line per working tree, the main one included. A single line has no newline
    // left once trimmed, so a count of 0 means that no copy was made, whatever the runner's state
    // says.
    EXPECT_EQ(worktrees.readAll().trimmed().count('\n'), 0) << "only the project's own working tree";
}

// An isolated copy gets the branch the new-agent sheet names: the name's runs of letters and
// digits, of any script, joined by "-"; a branch that already exists gets the first free
// "-2", "-3"… after it, and only then.
TEST(RunnerAgents, AnIsolatedCopyGetsTheBranchTheSheetNamed)
{
    RunnerHarness harness;
    const QString repository = harness.makeRepository(QStringLiteral("repo"));
    const QString project = harness.addProject(repository);
    // True only for a normal exit with code 0; after a crash the exit code means nothing, so the
    // status is tested first.
    const auto git = [&](const QStringList &arguments) {
        QProcess process;
        process.start(QStringLiteral("git"), QStringList{QStringLiteral("-C"), repository} + arguments);
        process.waitForFinished();
        return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    };
    ASSERT_TRUE(git({QStringLiteral("branch"), QStringLiteral("corvane/otra")})); // not an agent's

    // The order matters, because the branches of earlier cases stay in the repository. The second
    // case finds the first one's branch and gets "-2"; the third gives the same name once
    // lowercased, finds both taken and gets "-3". In "Fix: login (beta)!" the closing punctuation
    // leaves no hyphen at the end.
    const std::pair<const char *, const char *> cases[] = {
        {"Impresor añadido", "corvane/impresor-añadido"},
        {"Impresor añadido", "corvane/impresor-añadido-2"},
        {"impresor AÑADIDO", "corvane/impresor-añadido-3"},
        {"Fix: login (beta)!", "corvane/fix-login-beta"},
        {"otra", "corvane/otra-2"},
    };
    for (const auto &[name, branch] : cases) {
        SCOPED_TRACE(name);
        const auto created = harness.call("POST", QStringLiteral("api/agents"),
                                          QJsonObject{{QStringLiteral("kind"), QStringLiteral("cli")},
                                                      {QStringLiteral("cli"), QStringLiteral("custom")},
                                                      {QStringLiteral("command"), QStringLiteral("sleep 30")},
                                                      {QStringLiteral("name"), QString::fromUtf8(name)},
                                                      {QStringLiteral("project_id"), project},
                                                      {QStringLiteral("worktree"), true}});
        ASSERT_EQ(created.status, 200) << qPrintable(created.error());
        const QJsonObject copy =
            harness.agent(created.json()[QLatin1String("id")].toString())[QLatin1String("worktree")].toObject();
        EXPECT_EQ(copy[QLatin1String("branch")].toString().toStdString(), branch);
        // Asks git as well, since the runner could report a branch that it never made. The full
        // "refs/heads/" path keeps a tag of the same name from passing for the branch.
        EXPECT_TRUE(git({QStringLiteral("rev-parse"), QStringLiteral("--verify"), QStringLiteral("--quiet"),
                         QStringLiteral("refs/heads/") + QString::fromUtf8(branch)}));
    }
}

// Ending an agent ends everything its program started, however the job tried to outlive it:
// hang-up first, then a kill after the grace. Another agent's jobs go on.
TEST(RunnerAgents, EndingAnAgentEndsEverythingItStarted)
{
    RunnerHarness harness;
    const QString project = harness.addProject(harness.makeRepository(QStringLiteral("repo")));
    const QString bystander = harness.addShellAgent(project);
    StubbornJobs bystanderJobs;
    for (const QString &job : bystanderJobs.commands())
        order(harness, bystander, job);
    // All four jobs must be up before any agent is ended; a job that had not started yet would
    // later be counted as one that was ended.
    ASSERT_TRUE(waitUntil([&] { return bystanderJobs.running() == 4; }, 20000));

    // The empty action stands for DELETE on the agent itself. Each way of ending gets a fresh
    // agent, as the one before it has been ended.
    for (const char *action : {"", "stop", "restart"}) {
        SCOPED_TRACE(*action ? action : "DELETE");
        const QString id = harness.addShellAgent(project);
        // Each set counts only its own jobs, so this one can fall to 0 while the bystander's stays
        // at 4.
        StubbornJobs jobs;
        for (const QString &job : jobs.commands())
            order(harness, id, job);
        ASSERT_TRUE(waitUntil([&] { return jobs.running() == 4; }, 20000));

        ASSERT_EQ(harness.call(*action ? "POST" : "DELETE", agentPath(id, QLatin1String(action))).status, 200);

        // The answer to the request may come first: a job that ignores the hang-up lives on until
        // the grace is over, so the count is awaited.
        EXPECT_TRUE(waitUntil([&] { return jobs.running() == 0; }, 20000)) << jobs.running() << " still run";
    }
    // Counted after all three ways of ending, so a kill that reached too far in any of them shows
    // here.
    EXPECT_EQ(bystanderJobs.running(), 4);
}
