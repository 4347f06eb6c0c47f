/*
 * Checks what the runner keeps across clean stops, kills, full disks, failing syncs and damaged
 * files. The state lives in state.json, with later changes in state.journal beside it; a start
 * reads the first and applies the second, and a clean stop writes the state whole and empties the
 * journal. Tests therefore choose the way to stop: a kill leaves the journal as the only source of
 * the latest changes, while a clean stop folds them into the state file. Files are altered in the
 * callback of restartAfterKill, between the two runs.
 */
#include "FailingSync.h"
#include "RunnerHarness.h"
#include "runner/AgentRegistry.h"
#include "support/FullDisk.h"
#include "support/ScopedEnv.h"

#include <QCryptographicHash>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <functional>
#include <optional>

#include <gtest/gtest.h>

using namespace corvane::runner::test;
using corvane::test::FullDisk;
using corvane::test::ScopedEnv;

namespace {

QString statePath(const QString &home)
{
    return home + QStringLiteral("/state.json");
}

// QFileInfo gives size 0 for a file that does not exist, so an absent journal and an emptied one
// read the same.
qint64 journalSize(const QString &home)
{
    return QFileInfo(home + QStringLiteral("/state.journal")).size();
}

// A failed ASSERT returns from this helper only; the calling test goes on.
void append(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write(bytes);
}

// Returns the role so that a caller in a loop can remember the last one set. The status is checked
// with EXPECT because a gtest ASSERT works only in functions returning void.
QString setRole(RunnerHarness &harness, const QString &agent, const QString &role)
{
    const auto response = harness.call("PATCH", QStringLiteral("api/agents/") + agent,
                                       QJsonObject{{QStringLiteral("role"), role}});
    EXPECT_EQ(response.status, 200);
    return role;
}

// A file that cannot be opened gives empty bytes, the same as an empty file, so a comparison
// proves something only when the expected bytes are not empty.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void overwrite(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// The state as a restart would find it, as text: agents' live statuses and the projects' git
// state, read again at each start, left out.
std::string lasting(QJsonObject state)
{
    // Values taken out of a QJsonArray are copies, so the trimmed objects are gathered in a new
    // array that then replaces the old one in the state. The order of the elements is kept, which
    // lets a comparison notice an agent that changed places.
    QJsonArray projects;
    for (const QJsonValue &value : state.value(QLatin1String("projects")).toArray()) {
        QJsonObject project = value.toObject();
        project.remove(QStringLiteral("repo"));
        projects.append(project);
    }
    state.insert(QStringLiteral("projects"), projects);
    QJsonArray agents;
    for (const QJsonValue &value : state.value(QLatin1String("agents")).toArray()) {
        QJsonObject agent = value.toObject();
        agent.remove(QStringLiteral("status"));
        agent.remove(QStringLiteral("detail"));
        agents.append(agent);
    }
    state.insert(QStringLiteral("agents"), agents);
    return QJsonDocument(state).toJson().toStdString();
}

// The damaged state files kept in the home, by their contents.
QList<QByteArray> keptAside(const QString &home)
{
    // Contents are returned rather than names, so the tests do not depend on how a second copy is
    // numbered, only on the common beginning of the name.
    QList<QByteArray> kept;
    for (const QString &name :
         QDir(home).entryList({QStringLiteral("state.json.unreadable*")}, QDir::Files, QDir::Name))
        kept << contents(home + u'/' + name);
    return kept;
}

} // namespace

// Whether the runner stopped cleanly or was killed, what it acknowledged is kept.
class Persistence : public testing::TestWithParam<bool> {
protected:
    // The parameter is true for a kill. After a clean stop the state file holds everything; after
    // a kill the journal has to supply what was not yet in it.
    void restart(RunnerHarness &harness)
    {
        if (GetParam())
            harness.restartAfterKill();
        else
            harness.restart();
    }
};

// The prefix makes this suite Stop/Persistence. That keeps it apart from the plain Persistence
// tests below, which do not use this fixture; gtest does not allow two fixtures in one suite.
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
    // A removal has to last as well: if it were lost, the restart would bring back two agents
    // instead of the one expected below.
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
    // Taken after the last change, so the accounts and routines can be compared whole with what
    // the restarted runner reports.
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
    // The restart request may be answered before the program is up, so the status is polled.
    EXPECT_TRUE(waitUntil([&] { return harness.agent(agent)[QLatin1String("status")] == QStringLiteral("running"); }));
}

TEST(Persistence, ChangesGoToTheJournalUntilItIsAsLargeAsTheState)
{
    RunnerHarness harness;
    const QString agent = harness.addShellAgentInNewRepository();
    harness.restart(); // a clean stop writes the whole state
    QFile state(statePath(harness.home()));
    ASSERT_TRUE(state.open(QIODevice::ReadOnly));
    // The exact bytes are the baseline: the small changes below must not cause even an equivalent
    // rewrite.
    const QByteArray written = state.readAll();
    state.close();
    EXPECT_EQ(journalSize(harness.home()), 0);

    // Small changes leave the state file alone.
    qint64 journal = 0;
    // The size has to grow before the next change is asked for, which shows that a change is in
    // the journal by the time its request is answered.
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
    // Three roles of 102,400 letters, first a, then b, then c, make some 300 KB of journal lines
    // in all, while the state holds only the latest, about 100 KB. The differing letters tell
    // which of them was saved.
    for (int i = 0; i < 3; ++i)
        last = setRole(harness, agent, QString(100 * 1024, QChar(u'a' + i)));
    // The rewrite need not be done when the last request is answered, so it is awaited. The state
    // file is read only after the journal is empty, when it must already hold the last role:
    // emptying first would leave a moment when a kill loses it.
    EXPECT_TRUE(waitUntil([&] { return journalSize(harness.home()) == 0; }));
    ASSERT_TRUE(state.open(QIODevice::ReadOnly));
    const QJsonArray agents = QJsonDocument::fromJson(state.readAll())[QLatin1String("agents")].toArray();
    ASSERT_EQ(agents.size(), 1);
    EXPECT_EQ(agents[0][QLatin1String("role")].toString(), last);

    // With the journal empty, the role can come only from the state file.
    harness.restartAfterKill();
    EXPECT_EQ(harness.agent(agent)[QLatin1String("role")].toString(), last);
}

TEST(Persistence, LastLineCutShortByACrashIsDropped)
{
    RunnerHarness harness;
    const QString agent = harness.addShellAgentInNewRepository();
    setRole(harness, agent, QStringLiteral("antes"));
    harness.restartAfterKill([](const QString &home) {
        // The line stops inside a string and has no line break, as when a write was cut off
        // halfway. It names an agent "zz", so applying any part of it would show as a second agent
        // below.
        append(home + QStringLiteral("/state.journal"), R"({"put":"agents","record":{"id":"zz","kind":"sh)");
    });
    EXPECT_EQ(harness.agent(agent)[QLatin1String("role")], QStringLiteral("antes"));
    EXPECT_EQ(harness.state()[QLatin1String("agents")].toArray().size(), 1);

    // The next change is not glued to the cut line.
    setRole(harness, agent, QStringLiteral("después"));
    // A kill rather than a clean stop, because a clean stop would save the whole state and hide a
    // journal line that was glued to the cut one. Glued together, the two would not parse and the
    // new role would be lost.
    harness.restartAfterKill();
    EXPECT_EQ(harness.agent(agent)[QLatin1String("role")], QStringLiteral("después"));
}

// A journal line that cannot be read is skipped, and the journal as it was is kept under a name
// of its own before anything empties it.
TEST(Persistence, AJournalWithADamagedLineIsKeptAside)
{
    RunnerHarness harness;
    const QString agent = harness.addShellAgentInNewRepository();
    setRole(harness, agent, QStringLiteral("antes"));
    QByteArray damaged;
    harness.restartAfterKill([&](const QString &home) {
        const QString journal = home + QStringLiteral("/state.journal");
        // Unlike a line cut short, this one ends in a line break and so was written whole; the raw
        // control character makes it invalid JSON.
        append(journal, "{\"put\":\"agents\",\"rec\x01rd\n");
        // Read after the append, so the expected copy holds the good lines as well as the damaged
        // one.
        damaged = contents(journal);
    });
    EXPECT_EQ(harness.agent(agent)[QLatin1String("role")], QStringLiteral("antes"));
    setRole(harness, agent, QStringLiteral("después"));
    harness.restart(); // the whole state saved, the journal emptied

    EXPECT_EQ(harness.agent(agent)[QLatin1String("role")], QStringLiteral("después"));
    const QStringList kept = QDir(harness.home()).entryList({QStringLiteral("state.journal.unreadable*")});
    // Exactly one copy, equal to the journal as the start found it: the role set afterwards is not
    // in it, and the clean stop made no second copy.
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(contents(harness.home() + u'/' + kept[0]), damaged);
}

// A save that did not reach the disk leaves what is there: the state file and the journal
// written since it are both still read at the next start.
TEST(Persistence, ASaveOnAFullDiskLeavesTheStateAndItsJournal)
{
    RunnerHarness harness;
    const QString project = harness.addProject(harness.makeRepository(QStringLiteral("repo")));
    QStringList agents;
    for (int i = 0; i < 5; ++i)
        agents << harness.addShellAgent(project);
    harness.restart(); // the whole state in its file
    // This role is only in the journal, so it is lost if a failed save empties the journal anyway.
    setRole(harness, agents[0], QStringLiteral("solo en el diario"));
    const QByteArray state = contents(statePath(harness.home()));
    const qint64 journal = journalSize(harness.home());
    {
        // The disk counts as full while this object lives; the block ends before the files are
        // compared.
        FullDisk full;
        // Each clean stop tries to save the whole state.
        harness.restart();
        // The second stop is made by a runner that itself started from the old state and its
        // journal, so surviving one failed save is not enough.
        harness.restart();
    }
    // Both files have to stay as a pair: a new state with the old journal, or the old state with
    // an emptied journal, would mean the save was half done.
    EXPECT_EQ(contents(statePath(harness.home())), state);
    EXPECT_EQ(journalSize(harness.home()), journal);

    harness.restartAfterKill();
    EXPECT_EQ(harness.state()[QLatin1String("agents")].toArray().size(), agents.size());
    EXPECT_EQ(harness.agent(agents[0])[QLatin1String("role")], QStringLiteral("solo en el diario"));
}

// What a refused change could have acted on: the agents' programs (each a login shell that
// notes its pid as a file name and sleeps) and the projects' pictures.
struct World {
    QString project;
    QString agent;
    QString spareProject; // no agents, a picture of its own
    QString routine;
    // Paths of repositories not yet added as projects, unlike the ids above.
    QStringList importable;
};

// A change asked for while the disk fails it is refused with the reason, and nothing of it
// stays or happens: not in the runner's state, not after a restart, no program started or
// stopped, no picture written or removed.
struct RefusedChange {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char *name;
    // Makes the request and returns the answer unchecked; the test itself holds each kind of
    // change to the same status and the same unchanged state.
    std::function<RunnerHarness::Response(RunnerHarness &, const World &)> ask;
};

namespace {

// Counts the programs the runner starts for its agents: each gets a terminal of the agents' own.
class ProgramStarts : public QObject {
public:
    // Qt tells an object of a new child through a ChildAdded event, so watching the parent notices
    // a terminal without any hook in the runner. Qt requires the filter and the watched object to
    // live in the same thread. The filter goes away when this object is destroyed.
    explicit ProgramStarts(QObject *agents) { agents->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Any child counts, not just a terminal. As the test expects zero, that can only make it
        // stricter.
        if (event->type() == QEvent::ChildAdded)
            ++count;
        // False lets the event go on to the agents object, which works as if unwatched.
        return false;
    }
};

// A process that has ended but has not been waited for still has its entry in /proc, so finding
// the file is not enough: states Z (zombie) and X (dead) count as ended.
bool isRunning(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray fields = stat.readAll();
    // The name in parentheses may itself contain a parenthesis, so the last one is sought. In "123
    // (sleep) S 1" it is at index 10 and the state letter at 12. An empty read gives index 1,
    // which the size check below turns into "not running".
    const qsizetype state = fields.lastIndexOf(')') + 2;
    return state < fields.size() && fields[state] != 'Z' && fields[state] != 'X';
}

// The eight bytes of the PNG signature followed by filler: it begins like a picture but is none.
// The size is that of the filler, so png(100) is 108 bytes long.
QByteArray png(int size)
{
    return QByteArrayLiteral("\x89PNG\r\n\x1a\n") + QByteArray(size, 'p');
}

RunnerHarness::Response putLogo(RunnerHarness &harness, const QString &project, const QByteArray &image)
{
    return harness.call("PUT", QStringLiteral("api/projects/") + project + QStringLiteral("/logo"), image,
                        RunnerHarness::testToken, {{"Content-Type", "image/png"}});
}

// The pictures the runner keeps: each one's name, size and digest.
QStringList pictures(const QString &home)
{
    // Hidden files are listed too, so a temporary file left under a dotted name would show as a
    // difference. The digest tells apart pictures of the same name and size, and sorting by name
    // makes two lists comparable.
    QStringList files;
    const QDir images(home + QStringLiteral("/images"));
    for (const QString &name : images.entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
        const QByteArray bytes = contents(images.filePath(name));
        files << QStringLiteral("%1 %2 %3")
                     .arg(name)
                     .arg(bytes.size())
                     .arg(QString::fromLatin1(
                         QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex().left(12)));
    }
    return files;
}

} // namespace

// How the disk fails the change: it takes no more bytes, or it takes them but cannot sync them.
enum class Trouble { fullDisk, failingSync };

class DiskTrouble : public testing::TestWithParam<std::tuple<Trouble, RefusedChange>> {
protected:
    // Writes the program that stands in for the login shell. It must be in place before a test
    // adds its first agent.
    void SetUp() override
    {
        QFile script(m_programs.filePath(QStringLiteral("shell")));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // $$ is the shell's own pid, and exec turns that same process into sleep, so the file name
        // stays the pid of the running program. Without exec, sleep would be a child with a pid of
        // its own.
        script.write("#!/bin/sh\ntouch '" + QFile::encodeName(m_programs.filePath(QStringLiteral("started")))
                     + "'/$$\nexec sleep 600\n");
        script.close();
        // The script was closed first because Linux refuses to execute a file that is still open
        // for writing.
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QDir(m_programs.path()).mkdir(QStringLiteral("started"));
    }

    // The pids of the programs started so far.
    QStringList started() const { return QDir(m_programs.filePath(QStringLiteral("started"))).entryList(QDir::Files); }

    // Declared before m_shell, whose initialiser needs the path. Members are destroyed in reverse
    // order, so SHELL is put back before the folder is deleted.
    QTemporaryDir m_programs;
    // Set while the fixture is built, ahead of the harness in the test body, so the runner finds
    // this shell from its start.
    const ScopedEnv m_shell{"SHELL", m_programs.filePath(QStringLiteral("shell"))};
};

// Two troubles times eleven changes make 22 tests.
INSTANTIATE_TEST_SUITE_P(Persistence, DiskTrouble,
                         testing::Combine(
                             testing::Values(Trouble::fullDisk, Trouble::failingSync),
                             testing::Values(RefusedChange{"RenameAgent",
                                                           [](RunnerHarness &harness, const World &world) {
                                                               return harness.call(
                                                                   "PATCH", QStringLiteral("api/agents/") + world.agent,
                                                                   QJsonObject{{QStringLiteral("name"),
                                                                                QStringLiteral("nuevo")}});
                                                           }},
                                             RefusedChange{
                                                 "NewAgent",
                                                 [](RunnerHarness &harness, const World &world) {
                                                     return harness.call(
                                                         "POST", QStringLiteral("api/agents"),
                                                         QJsonObject{{QStringLiteral("kind"), QStringLiteral("shell")},
                                                                     {QStringLiteral("project_id"), world.project}});
                                                 }},
                                             RefusedChange{"RemoveAgent",
                                                           [](RunnerHarness &harness, const World &world) {
                                                               // This agent has another after it, so one put back
                                                               // at the end of the list after the refusal would
                                                               // change the order and fail the comparison.
                                                               return harness.call("DELETE",
                                                                                   QStringLiteral("api/agents/")
                                                                                       + world.agent);
                                                           }},
                                             RefusedChange{"RestartAgent",
                                                           [](RunnerHarness &harness, const World &world) {
                                                               // A restart both stops and starts a program, so it
                                                               // must be refused before the old one is ended.
                                                               return harness.call("POST",
                                                                                   QStringLiteral("api/agents/")
                                                                                       + world.agent
                                                                                       + QStringLiteral("/restart"));
                                                           }},
                                             RefusedChange{"RunRoutine",
                                                           [](RunnerHarness &harness, const World &world) {
                                                               // The routine runs into a new agent, so a run would
                                                               // leave an agent in the state and start a program.
                                                               return harness.call("POST",
                                                                                   QStringLiteral("api/routines/")
                                                                                       + world.routine
                                                                                       + QStringLiteral("/run"));
                                                           }},
                                             RefusedChange{
                                                 "RenameProject",
                                                 [](RunnerHarness &harness, const World &world) {
                                                     return harness.call(
                                                         "PATCH", QStringLiteral("api/projects/") + world.project,
                                                         QJsonObject{{QStringLiteral("name"), QStringLiteral("otro")}});
                                                 }},
                                             RefusedChange{"RemoveProject",
                                                           [](RunnerHarness &harness, const World &world) {
                                                               // The project without agents is the one removed, so
                                                               // what is at stake is its record and its picture.
                                                               return harness.call("DELETE",
                                                                                   QStringLiteral("api/projects/")
                                                                                       + world.spareProject);
                                                           }},
                                             RefusedChange{"ImportProjects",
                                                           [](RunnerHarness &harness, const World &world) {
                                                               // Two paths in one request, so an import that kept
                                                               // the first and refused the second would be seen.
                                                               return harness.call(
                                                                   "POST", QStringLiteral("api/import"),
                                                                   QJsonObject{
                                                                       {QStringLiteral("paths"),
                                                                        QJsonArray::fromStringList(world.importable)}});
                                                           }},
                                             RefusedChange{"ReplaceLogo",
                                                           [](RunnerHarness &harness, const World &world) {
                                                               // Much larger than the 108 bytes in place. The old
                                                               // picture has to be still there, and no part of the
                                                               // new one may be left beside it.
                                                               return putLogo(harness, world.project, png(64 * 1024));
                                                           }},
                                             RefusedChange{"RemoveLogo",
                                                           [](RunnerHarness &harness, const World &world) {
                                                               return harness.call("DELETE",
                                                                                   QStringLiteral("api/projects/")
                                                                                       + world.project
                                                                                       + QStringLiteral("/logo"));
                                                           }},
                                             RefusedChange{"AccountSettings",
                                                           [](RunnerHarness &harness, const World &) {
                                                               return harness.call(
                                                                   "PUT", QStringLiteral("api/settings/accounts"),
                                                                   QJsonObject{{QStringLiteral("auto_switch"), true}});
                                                           }})),
                         [](const auto &info) {
                             // Gives names such as OnAFullDiskRenameAgent.
                             return (std::get<Trouble>(info.param) == Trouble::fullDisk
                                         ? std::string("OnAFullDisk")
                                         : std::string("WithAFailingSync"))
                                 + std::get<RefusedChange>(info.param).name;
                         });

TEST_P(DiskTrouble, RefusesTheChangeAndLeavesNothing)
{
    RunnerHarness harness;
    World world;
    world.project = harness.addProject(harness.makeRepository(QStringLiteral("repo")));
    world.agent = harness.addShellAgent(world.project);
    // One after it: a refused change keeps the agents' order too.
    harness.addShellAgent(world.project);
    world.spareProject = harness.addProject(harness.makeRepository(QStringLiteral("spare")));
    world.importable = {harness.makeRepository(QStringLiteral("one")), harness.makeRepository(QStringLiteral("two"))};
    // The routine is created disabled, so its schedule cannot add an agent or start a program
    // while the test compares states.
    world.routine = harness
                        .call("POST", QStringLiteral("api/routines"),
                              QJsonObject{{QStringLiteral("name"), QStringLiteral("Cada hora")},
                                          {QStringLiteral("project_id"), world.project},
                                          {QStringLiteral("agent_kind"), QStringLiteral("shell")},
                                          {QStringLiteral("prompt"), QStringLiteral("true")},
                                          {QStringLiteral("schedule"),
                                           QJsonObject{{QStringLiteral("kind"), QStringLiteral("every")}}},
                                          {QStringLiteral("into"), QStringLiteral("new_agent")},
                                          {QStringLiteral("enabled"), false}})
                        .json()
                        .value(QLatin1String("id"))
                        .toString();
    const QByteArray logo = png(100);
    ASSERT_EQ(putLogo(harness, world.project, logo).status, 200);
    // A picture of another size than the first, so the two projects' files cannot be mistaken for
    // each other.
    ASSERT_EQ(putLogo(harness, world.spareProject, png(50)).status, 200);
    // Both programs must have noted their pids before the list is taken; one that came late would
    // look like a program started by the refused change.
    ASSERT_TRUE(waitUntil([&] { return started().size() == 2; }));
    const QStringList programs = started();
    const std::string before = lasting(harness.state());
    const QStringList picturesBefore = pictures(harness.home());
    // Used twice: right after the refusal for what the runner holds in memory, and after a kill
    // for what its files bring back. The first alone would miss a refused change that still
    // reached the disk.
    const auto unchanged = [&] {
        EXPECT_EQ(lasting(harness.state()), before);
        EXPECT_EQ(pictures(harness.home()), picturesBefore);
        EXPECT_TRUE(harness.call("GET", QStringLiteral("api/projects/") + world.project + QStringLiteral("/logo")).body
                    == logo)
            << "the project's picture is the one it had";
    };
    {
        // Created after the two agents already have their programs, so only what the refused
        // change starts is counted.
        const ProgramStarts starts(&harness.runner().agents());
        // Optionals let one trouble be chosen at run time and lifted at the end of this block,
        // before the restart. Whether the failing sync took hold is asserted, since otherwise the
        // change would go through and the failure would point at the wrong place.
        std::optional<FullDisk> full;
        std::optional<FailingSync> failing;
        if (std::get<Trouble>(GetParam()) == Trouble::fullDisk)
            full.emplace();
        else
            ASSERT_TRUE(failing.emplace(harness.home() + QStringLiteral("/state.journal")).holds());
        const RunnerHarness::Response answer = std::get<RefusedChange>(GetParam()).ask(harness, world);
        // 507 is HTTP's Insufficient Storage; both kinds of trouble must be answered with it.
        EXPECT_EQ(answer.status, 507);
        EXPECT_FALSE(answer.error().isEmpty()) << answer.body.constData();
        unchanged();
        EXPECT_EQ(starts.count, 0) << "no program is started";
        // Here waitUntil is meant to run out: it gives the programs 300 ms in which to end, and
        // false means that none did. A passing test therefore spends the whole time.
        EXPECT_FALSE(waitUntil(
            [&] {
                return std::any_of(programs.begin(), programs.end(),
                                   [](const QString &pid) { return !isRunning(pid.toLongLong()); });
            },
            300))
            << "no program is stopped";
        // Catches a program started without a new child of the agents object, which the counter
        // would not see.
        EXPECT_EQ(started(), programs);
    }
    // A kill, so that the runner cannot tidy its files by saving the whole state on the way out.
    harness.restartAfterKill();
    unchanged();

    // With room again, the next change is journalled whole and kept.
    setRole(harness, world.agent, QStringLiteral("después"));
    // Killed again so that the role has to come from the journal: bytes left there by the refused
    // change would spoil the line written after them.
    harness.restartAfterKill();
    EXPECT_EQ(harness.agent(world.agent)[QLatin1String("role")], QStringLiteral("después"));
}

// A change the runner makes on its own (a program ended) stands while the disk is full, and is
// saved once the disk takes it again.
TEST(Persistence, ARunnersOwnChangeOnAFullDiskIsSavedOnceThereIsRoom)
{
    RunnerHarness harness;
    const QString project = harness.addProject(harness.makeRepository(QStringLiteral("repo")));
    // The program waits for a line and then ends by itself, so the test decides the moment of its
    // end: after the disk has become full.
    const QString agent = harness.addProgramAgent(project, QStringLiteral("sh -c 'read x; exit 3'"));
    ASSERT_TRUE(waitUntil([&] { return harness.agent(agent)[QLatin1String("status")] == QStringLiteral("ready"); }));
    {
        FullDisk full;
        // Sending text to an agent is answered with 200 even now, unlike the changes above that
        // are refused with 507.
        EXPECT_EQ(harness
                      .call("POST", QStringLiteral("api/agents/") + agent + QStringLiteral("/order"),
                            QJsonObject{{QStringLiteral("text"), QStringLiteral("x")}})
                      .status,
                  200);
        ASSERT_TRUE(
            waitUntil([&] { return harness.agent(agent)[QLatin1String("status")] == QStringLiteral("exited"); }));
    }
    // No further request is made after the room returns, so the runner has to try the save again
    // by itself.
    EXPECT_TRUE(waitUntil([&] { return contents(statePath(harness.home())).contains("exited"); }));
    // The kill rules out a save made by a clean stop. A program that had ended comes back as
    // "exited", not as "stopped".
    harness.restartAfterKill();
    EXPECT_EQ(harness.agent(agent)[QLatin1String("status")], QStringLiteral("exited"));
}

// A damaged state file is kept under a name of its own, never over an earlier kept copy; the
// journal written since it holds whole records and is applied, not thrown away.
struct Damage {
    const char *name;
    // Takes the bytes of a good state file and returns the damaged ones. They come by value, so a
    // case can alter them in place.
    std::function<QByteArray(QByteArray)> apply;
};

class DamagedState : public testing::TestWithParam<Damage> {};

INSTANTIATE_TEST_SUITE_P(
    Persistence, DamagedState,
    testing::Values(Damage{"NotAnObject", [](QByteArray) { return QByteArray("[]"); }},
                    Damage{"FlippedByte",
                           [](QByteArray bytes) {
                               // The file is a JSON object, so its first byte is "{", 0x7B;
                               // flipping the lowest bit makes it 0x7A, "z", and the text no
                               // longer parses.
                               bytes[0] = char(bytes[0] ^ 0x01);
                               return bytes;
                           }},
                    Damage{"CutShort",
                           [](QByteArray bytes) {
                               // Half of the text lacks at least the closing brace, so it cannot
                               // parse.
                               bytes.truncate(bytes.size() / 2);
                               return bytes;
                           }},
                    // Still JSON, but the runner's lists are not where it keeps them.
                    Damage{"ListMisspelt", [](QByteArray bytes) { return bytes.replace("\"agents\"", "\"agentS\""); }},
                    Damage{"ListOfAnotherType",
                           [](QByteArray bytes) {
                               // The result parses and has its other entries in place; only
                               // "projects" is an object where a list belongs. Parsing alone does
                               // not reveal this damage.
                               QJsonObject state = QJsonDocument::fromJson(bytes).object();
                               state.insert(QStringLiteral("projects"), QJsonObject());
                               return QJsonDocument(state).toJson();
                           }}),
    [](const testing::TestParamInfo<Damage> &info) { return info.param.name; });

TEST_P(DamagedState, IsKeptAsideAndTheJournalIsApplied)
{
    RunnerHarness harness;
    const QString project = harness.addProject(harness.makeRepository(QStringLiteral("repo")));
    harness.addShellAgent(project);
    harness.restart(); // the project and the first agent in the state file only
    // These three exist only in the journal, while the project and the first agent exist only in
    // the state file. That split shows which file an agent came back from.
    QStringList journalled;
    for (int i = 0; i < 3; ++i)
        journalled << harness.addShellAgent(project);

    QByteArray damaged;
    harness.restartAfterKill([&](const QString &home) {
        // The damage is made from the file as the killed runner left it, and kept to compare with
        // the copy set aside.
        damaged = GetParam().apply(contents(statePath(home)));
        overwrite(statePath(home), damaged);
    });
    QStringList ids;
    for (const QJsonValue &agent : harness.state()[QLatin1String("agents")].toArray())
        ids << agent[QLatin1String("id")].toString();
    // The first agent is missing because its record was only in the damaged file. The three others
    // come back in the order they were added, although the project they belong to was in that file
    // as well.
    EXPECT_EQ(ids, journalled);
    EXPECT_EQ(keptAside(harness.home()), QList<QByteArray>{damaged});

    // A second damage keeps both copies, and the journal still has not been lost.
    harness.restartAfterKill([](const QString &home) { overwrite(statePath(home), "{\"agents\": ["); });
    // No clean stop came between the two damages, so the three agents are still there only if the
    // first recovery kept their records on disk.
    EXPECT_EQ(harness.state()[QLatin1String("agents")].toArray().size(), journalled.size());
    // Two copies, one of them the first: the second was not written over it.
    EXPECT_EQ(keptAside(harness.home()).size(), 2);
    EXPECT_TRUE(keptAside(harness.home()).contains(damaged));

    // What was recovered is saved whole at a clean stop.
    harness.restart();
    EXPECT_EQ(harness.state()[QLatin1String("agents")].toArray().size(), journalled.size());
    // An empty journal with the three agents still present shows that the state file now holds
    // them by itself.
    EXPECT_EQ(journalSize(harness.home()), 0);
}
