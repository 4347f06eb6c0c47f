/*
 * Follows a custom agent's command line from its text to a running process. The first two tests
 * call splitCommand directly, for the words it yields and for the reasons it gives when it yields
 * none. The other two go through the runner's HTTP interface: a bad command is refused when an
 * agent is created, but one already in the saved state is accepted at load and shows up as the
 * agent's error on restart.
 */
#include "RunnerHarness.h"

#include "runner/CommandLine.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace corvane::runner;
using namespace corvane::runner::test;

TEST(CommandLine, SplitsByTheShellsQuotingWithoutExpanding)
{
    struct Case {
        QString command;
        QStringList words;
    };
    // Quotes group and vanish, and touching pieces join: it's''' becomes "its", while a lone pair
    // of quotes is kept as an empty word. A backslash escapes a space outside quotes and a double
    // quote inside them. Variables, globs, backquotes, $( ) and ~ come through as plain text.
    const Case cases[] = {
        {QStringLiteral("bash -c 'while true; do date; sleep 1; done'"),
         {QStringLiteral("bash"), QStringLiteral("-c"), QStringLiteral("while true; do date; sleep 1; done")}},
        {QStringLiteral(R"(echo "a \"b\" c" 'd "e"' f\ g)"),
         {QStringLiteral("echo"), QStringLiteral(R"(a "b" c)"), QStringLiteral(R"(d "e")"), QStringLiteral("f g")}},
        {QStringLiteral("  ls   -l\t~/x  "), {QStringLiteral("ls"), QStringLiteral("-l"), QStringLiteral("~/x")}},
        {QStringLiteral("echo $HOME * `id` $(id)"),
         {QStringLiteral("echo"), QStringLiteral("$HOME"), QStringLiteral("*"), QStringLiteral("`id`"),
          QStringLiteral("$(id)")}},
        {QStringLiteral("it's''' \"\""), {QStringLiteral("its"), QString()}},
        {QStringLiteral("aider --model 'ñandú 🦤'"),
         {QStringLiteral("aider"), QStringLiteral("--model"), QStringLiteral("ñandú 🦤")}},
    };
    for (const Case &c : cases) {
        QString error;
        EXPECT_EQ(splitCommand(c.command, &error), c.words) << qPrintable(c.command);
        // An empty list alone would not tell failure from success, so a good command must also
        // leave the error untouched.
        EXPECT_TRUE(error.isEmpty()) << qPrintable(c.command);
    }
}

TEST(CommandLine, UnreadableCommandsSayWhy)
{
    // Each command is paired with a fragment of the message it must produce. A blank command
    // counts as an error too, not as a list of no words. The NUL is added as a QChar so that it
    // sits inside the string instead of ending it.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("bash -c 'echo"), QStringLiteral("comillas")},
        {QStringLiteral("echo \"abc"), QStringLiteral("comillas")},
        {QStringLiteral("echo abc\\"), QStringLiteral("barra invertida")},
        {QStringLiteral("   "), QStringLiteral("Falta el comando")},
        {QStringLiteral("echo a") + QChar(0) + QStringLiteral("b"), QStringLiteral("nulos")},
    };
    for (const auto &[command, reason] : cases) {
        QString error;
        EXPECT_TRUE(splitCommand(command, &error).isEmpty()) << qPrintable(command);
        EXPECT_TRUE(error.contains(reason)) << qPrintable(error);
    }
}

TEST(CommandLine, QuotedCommandRunsAsACliAgent)
{
    RunnerHarness harness;
    const QString project = harness.addProject(harness.makeRepository(QStringLiteral("repo")));
    const auto create = [&](const QString &command) {
        return harness.call("POST", QStringLiteral("api/agents"),
                            QJsonObject{{QStringLiteral("kind"), QStringLiteral("cli")},
                                        {QStringLiteral("cli"), QStringLiteral("custom")},
                                        {QStringLiteral("command"), command},
                                        {QStringLiteral("project_id"), project}});
    };

    // The quoted script must reach bash as a single argument after -c. Split at its spaces, bash
    // would be given only the word 'while, with its open quote, and print no ticks.
    const auto created = create(QStringLiteral("bash -c 'while true; do date +tick-%s; sleep 1; done'"));
    ASSERT_EQ(created.status, 200) << qPrintable(created.error());
    const QString id = created.json()[QLatin1String("id")].toString();
    Watcher watcher(harness.url(QStringLiteral("ws/term/") + id));
    ASSERT_TRUE(watcher.waitConnected());
    // Two ticks a second apart: the loop runs in bash, not once in a shell that quit.
    static const QRegularExpression tick(QStringLiteral("tick-\\d+"));
    // The pattern wants digits after "tick-", so the command's own text, with its %s, does not
    // count if the terminal shows it.
    EXPECT_TRUE(waitUntil([&] { return QString::fromUtf8(watcher.allOutput()).count(tick) >= 2; }))
        << watcher.allOutput().constData();

    // A command that cannot be split is refused when the agent is made.
    const auto refused = create(QStringLiteral("bash -c 'echo"));
    EXPECT_EQ(refused.status, 400);
    EXPECT_TRUE(refused.error().contains(QStringLiteral("comillas"))) << qPrintable(refused.error());
}

// A command saved by an older runner that read quotes differently.
TEST(CommandLine, SavedUnreadableCommandGivesTheAgentAnError)
{
    // This harness supplies the home directory and the repository; the runner under test is the
    // second one, started on the same home.
    RunnerHarness first;
    const QString repo = first.makeRepository(QStringLiteral("repo"));
    // The ids tie the records together: agent a1 names project p1 and shares its path as cwd. It
    // is saved as stopped, so the error expected at the end cannot come from the file.
    const QJsonObject state{
        {QStringLiteral("projects"),
         QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("p1")},
                                {QStringLiteral("name"), QStringLiteral("repo")},
                                {QStringLiteral("path"), repo}}}},
        {QStringLiteral("agents"),
         QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("a1")},
                                {QStringLiteral("name"), QStringLiteral("viejo")},
                                {QStringLiteral("kind"), QStringLiteral("cli")},
                                {QStringLiteral("project_id"), QStringLiteral("p1")},
                                {QStringLiteral("cwd"), repo},
                                {QStringLiteral("status"), QStringLiteral("stopped")},
                                {QStringLiteral("cli"),
                                 QJsonObject{{QStringLiteral("id"), QStringLiteral("custom")},
                                             {QStringLiteral("command"), QStringLiteral("bash -c 'date")}}},
                                {QStringLiteral("x"), 0},
                                {QStringLiteral("y"), 0},
                                {QStringLiteral("w"), 720},
                                {QStringLiteral("h"), 456}}}},
        {QStringLiteral("routines"), QJsonArray()},
        {QStringLiteral("accounts"), QJsonArray()},
        {QStringLiteral("settings"), QJsonObject()}};
    QFile file(first.home() + QStringLiteral("/state.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(state).toJson());
    // Closing flushes the file, which has to be complete before the second runner starts and reads
    // it.
    file.close();

    RunnerHarness harness(first.home());
    // The restart request itself succeeds. The unreadable command is reported through the agent's
    // status and detail, not through the HTTP answer.
    EXPECT_EQ(harness.call("POST", QStringLiteral("api/agents/a1/restart")).status, 200);
    const QJsonObject agent = harness.agent(QStringLiteral("a1"));
    EXPECT_EQ(agent[QLatin1String("status")], QStringLiteral("error"));
    EXPECT_TRUE(agent[QLatin1String("detail")].toString().contains(QStringLiteral("comillas")));
}
