/*
 * Exercises the runner through its HTTP API the way a client would. Apart from the token test,
 * which works on Token alone, each test builds its own RunnerHarness, creates projects, agents or
 * accounts through it, and uses the ids it gets back to address later requests. Results are mostly
 * read back from the state snapshot, and where it matters from the disk or from git itself, so a
 * reply that claims success without the effect still fails. Process ends and repository data can
 * arrive after the reply, so such values are polled with waitUntil before they are compared.
 * ASSERT guards the steps that the rest of a test depends on, while EXPECT lets the remaining
 * checks run.
 */
#include "RunnerHarness.h"

#include "runner/ProjectRegistry.h"
#include "runner/Token.h"
#include "runner/Tools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace corvane::runner;
using namespace corvane::runner::test;

namespace {

// Scans in order and returns the first object whose id matches. When none does, the result is an
// empty object, so a chained lookup such as ["repo"]["changes"] gives an undefined value. That
// makes a comparison fail, or a waitUntil try again, instead of crashing.
QJsonObject byId(const QJsonArray &list, const QString &id)
{
    for (const QJsonValue &value : list)
        if (value[QLatin1String("id")].toString() == id)
            return value.toObject();
    return {};
}

} // namespace

TEST(RunnerAuth, RefusesRequestsAndSocketsWithoutTheToken)
{
    RunnerHarness harness;
    // A missing token, an unrelated one and a longer one must all end the same way: status 401 and
    // a body that still carries an error message.
    for (const QByteArray &token :
         {QByteArray(), QByteArrayLiteral("wrong"), QByteArrayLiteral("secret-test-tokenX")}) {
        const auto response = harness.call("GET", QStringLiteral("api/state"), {}, token);
        EXPECT_EQ(response.status, 401) << token.constData();
        EXPECT_FALSE(response.error().isEmpty());
    }
    // Pages need the token (or the cookie that login sets) as well.
    EXPECT_EQ(harness.call("GET", QString(), {}, {}).status, 401);

    // The socket is opened with an empty token. It must never reach the connected state, and no
    // event text may arrive before the refusal either.
    Watcher events(harness.url(QStringLiteral("ws/events")), {});
    EXPECT_FALSE(events.waitConnected());
    EXPECT_TRUE(events.texts.isEmpty());
    // The counterpart of the refusals above: the same route answers 200 with the harness's default
    // token, so the 401s come from the token and not from a server that refuses everything.
    EXPECT_EQ(harness.call("GET", QStringLiteral("api/state")).status, 200);
}

TEST(RunnerAuth, TokenFileIsPrivateAndComparisonIsExact)
{
    const QString path = QDir::tempPath() + QStringLiteral("/corvane-token-test");
    const Token token = Token::generate();
    // The length is fixed at 64 characters, and two tokens generated one after the other must
    // differ, which rules out a constant value.
    EXPECT_EQ(token.value().size(), 64);
    EXPECT_NE(Token::generate().value(), token.value());
    ASSERT_TRUE(token.writeTo(path));
    struct stat info {};
    // encodeName turns the QString into the byte form the file system uses, which is what the C
    // call needs.
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    // st_mode also holds the file type, so the mask keeps just the permission bits. 0600 means the
    // owner can read and write, while group and others have no access.
    EXPECT_EQ(info.st_mode & 0777, 0600);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Trimming allows the file to end in a newline; everything else in it must be the token.
    EXPECT_EQ(file.readAll().trimmed(), token.value());
    QFile::remove(path);

    // The header matches only with the Bearer scheme and the whole value. The refused forms are
    // the right value under another scheme, the first 63 of its 64 characters, and an empty value,
    // so neither a prefix comparison nor an empty match would pass.
    EXPECT_TRUE(token.matchesBearer("Bearer " + token.value()));
    EXPECT_FALSE(token.matchesBearer("Basic " + token.value()));
    EXPECT_FALSE(token.matchesBearer("Bearer " + token.value().chopped(1)));
    EXPECT_FALSE(token.matchesBearer("Bearer "));
}

// Pins the full shape of the snapshot for one project, one account and one agent. A field that is
// added, renamed or dropped in these records makes this test fail, so a change to the client's
// format has to be made here too.
TEST(RunnerApi, SnapshotCarriesTheValuesOfEveryRecord)
{
    RunnerHarness harness;
    const QString repository = harness.makeRepository(QStringLiteral("repo"));
    const QString project = harness.addProject(repository);
    const QString agent = harness.addShellAgent(project);
    const QString account = harness
                                .call("POST", QStringLiteral("api/accounts"),
                                      QJsonObject{{QStringLiteral("label"), QStringLiteral("Trabajo")},
                                                  {QStringLiteral("provider"), QStringLiteral("codex")}})
                                .json()[QLatin1String("id")]
                                .toString();
    // An empty untracked file is enough for git to report one change, which is the count expected
    // in the project's repo record below.
    QFile change(repository + QStringLiteral("/nuevo.txt"));
    ASSERT_TRUE(change.open(QIODevice::WriteOnly));
    change.close();
    harness.runner().projects().refresh();
    // The new count is polled rather than read straight after refresh(). Without the wait, the
    // comparison below could see the repository as it was before the file appeared.
    ASSERT_TRUE(waitUntil([&] {
        return byId(harness.state()[QLatin1String("projects")].toArray(),
                    project)[QLatin1String("repo")][QLatin1String("changes")]
            == 1;
    }));

    const QJsonObject state = harness.state();
    // Ids come from the creation calls because they are not known beforehand. The account was
    // posted with just a label and a provider, so its color, its empty limits and its zero token
    // counts are what the runner fills in by itself. Optional fields that were not set, such as
    // the agent's role or the project's image, must be absent rather than empty.
    const QJsonObject expected{
        {QStringLiteral("projects"),
         QJsonArray{QJsonObject{{QStringLiteral("id"), project},
                                {QStringLiteral("name"), QStringLiteral("repo")},
                                {QStringLiteral("path"), repository},
                                {QStringLiteral("is_git"), true},
                                {QStringLiteral("repo"),
                                 QJsonObject{{QStringLiteral("branch"), QStringLiteral("main")},
                                             {QStringLiteral("ahead"), 0},
                                             {QStringLiteral("behind"), 0},
                                             {QStringLiteral("changes"), 1}}}}}},
        {QStringLiteral("accounts"),
         QJsonArray{QJsonObject{{QStringLiteral("id"), account},
                                {QStringLiteral("label"), QStringLiteral("Trabajo")},
                                {QStringLiteral("color"), QStringLiteral("#D97757")},
                                {QStringLiteral("provider"), QStringLiteral("codex")},
                                {QStringLiteral("limits"), QJsonObject()},
                                {QStringLiteral("tokens"),
                                 QJsonObject{{QStringLiteral("h5"), 0},
                                             {QStringLiteral("d1"), 0},
                                             {QStringLiteral("d7"), 0},
                                             {QStringLiteral("d30"), 0}}}}}},
        {QStringLiteral("agents"),
         QJsonArray{QJsonObject{{QStringLiteral("id"), agent},
                                {QStringLiteral("name"), QStringLiteral("terminal-1")},
                                {QStringLiteral("kind"), QStringLiteral("shell")},
                                {QStringLiteral("project_id"), project},
                                {QStringLiteral("cwd"), repository},
                                {QStringLiteral("status"), QStringLiteral("running")},
                                {QStringLiteral("x"), 0},
                                {QStringLiteral("y"), 0},
                                {QStringLiteral("w"), 720},
                                {QStringLiteral("h"), 456}}}},
        {QStringLiteral("routines"), QJsonArray()},
        {QStringLiteral("clis"), QJsonArray()},
        {QStringLiteral("runner_version"), Runner::version},
        {QStringLiteral("browser_settings"),
         QJsonObject{{QStringLiteral("enabled"), true},
                     {QStringLiteral("visible"), false},
                     {QStringLiteral("search"), QStringLiteral("duckduckgo")}}},
        {QStringLiteral("browser_available"), false},
        {QStringLiteral("auto_switch"), false},
        {QStringLiteral("stop_at_limit"), false},
    };
    // Key by key and as text (keys in order), so a failure shows what differs.
    const auto text = [](const QJsonValue &value) {
        // The value is wrapped in an array so that plain values such as a boolean or the version
        // can be serialised as a document too. QJsonObject keeps its keys sorted, so equal values
        // give equal text whatever order they were inserted in.
        return QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).toStdString();
    };
    // The loop below walks the expected keys and would miss an extra one in the state; comparing
    // both key lists first catches it.
    EXPECT_EQ(state.keys(), expected.keys());
    for (auto it = expected.begin(); it != expected.end(); ++it)
        EXPECT_EQ(text(state.value(it.key())), text(it.value())) << qPrintable(it.key());
}

// The snapshot's bytes are made from each agent's record kept serialised: after every kind of
// change they are still the whole state serialised at once, keys in order.
TEST(RunnerApi, SnapshotBytesFollowEveryChange)
{
    RunnerHarness harness;
    const QString project = harness.addProject(harness.makeRepository(QStringLiteral("repo")));
    // Compares the bytes sent over HTTP with a fresh serialisation of the runner's own snapshot.
    // The text passed in goes into the trace, so a failure names the change after which the two
    // drifted apart.
    const auto matches = [&](const char *after) {
        SCOPED_TRACE(after);
        EXPECT_EQ(harness.call("GET", QStringLiteral("api/state")).body,
                  QJsonDocument(harness.runner().snapshot()).toJson(QJsonDocument::Compact));
    };
    // With no agents the list has to come out as a valid empty array, a case that joining
    // serialised records can easily get wrong.
    matches("no agent");
    const QString shell = harness.addShellAgent(project);
    const QString program = harness.addProgramAgent(project, QStringLiteral("cat"));
    matches("two agents");
    // The quotes need escaping in JSON, the other characters take more than one byte in UTF-8, and
    // 12.5 is not a whole number. Each of these would show a difference if the kept record were
    // written by other rules than QJsonDocument's.
    harness.call("PATCH", QStringLiteral("api/agents/") + shell,
                 QJsonObject{{QStringLiteral("name"), QStringLiteral("«obra» \"1\" ñ")}, {QStringLiteral("x"), 12.5}});
    matches("a rename and a move");
    harness.call("POST", QStringLiteral("api/agents/") + program + QStringLiteral("/stop"));
    // This change comes from the process ending and not from the request itself, so the test waits
    // for it. Comparing earlier could pass on the old record and never check the new status.
    ASSERT_TRUE(
        waitUntil([&] { return harness.agent(program)[QLatin1String("status")] == QStringLiteral("stopped"); }));
    matches("a program's end");
    // A setting lies outside the agents' records, so this checks that the rest of the snapshot is
    // brought up to date as well.
    harness.call("PUT", QStringLiteral("api/settings/accounts"), QJsonObject{{QStringLiteral("auto_switch"), true}});
    matches("a setting");
    // Removing the first of two agents checks that its record and its separator both leave the
    // list while the other agent's record stays.
    harness.call("DELETE", QStringLiteral("api/agents/") + shell);
    matches("a removal");
}

// Sends requests that must each be refused with the expected status and an error text, then checks
// that together they left no trace in the state.
TEST(RunnerApi, BadInputIsRefusedAndChangesNothing)
{
    RunnerHarness harness;
    const QString project = harness.addProject(harness.makeRepository(QStringLiteral("repo")));
    const QString agent = harness.addShellAgent(project);
    // The raw bytes are kept, not the parsed object, so that even a difference in how a value is
    // written would show at the end. The project and the agent exist before this point because
    // many cases need a real target to be refused for the right reason.
    const QByteArray before = harness.call("GET", QStringLiteral("api/state")).body;

    // The body is raw bytes and not a QJsonObject, since many cases are text that no JSON object
    // could produce.
    struct Case {
        QByteArray method;
        QString path;
        QByteArray body;
        int status;
    };
    const QString agentPath = QStringLiteral("api/agents/") + agent;
    const Case cases[] = {
        {"POST", QStringLiteral("api/projects"), "{not json", 400},
        {"POST", QStringLiteral("api/projects"), "[1,2]", 400},
        {"POST", QStringLiteral("api/projects"), "{}", 400},
        {"POST", QStringLiteral("api/projects"), R"({"path": 7})", 400},
        {"POST", QStringLiteral("api/projects"), R"({"path": "/no/such/folder"})", 400},
        {"POST", QStringLiteral("api/agents"), R"({"kind": "gemini", "project_id": "x"})", 400},
        {"POST", QStringLiteral("api/agents"), R"({"kind": "shell", "project_id": "nope"})", 404},
        {"POST", QStringLiteral("api/agents"), R"({"kind": "cli", "project_id": ")" + project.toUtf8() + R"("})", 400},
        {"POST", QStringLiteral("api/agents"),
         R"({"kind": "shell", "w": 0, "project_id": ")" + project.toUtf8() + R"("})", 400},
        {"POST", QStringLiteral("api/agents"),
         R"({"kind": "shell", "h": 0, "project_id": ")" + project.toUtf8() + R"("})", 400},
        {"POST", QStringLiteral("api/agents"),
         R"({"kind": "shell", "w": -1, "project_id": ")" + project.toUtf8() + R"("})", 400},
        {"PATCH", agentPath, R"({"name": "nuevo", "x": "left"})", 400},
        {"PATCH", agentPath, R"({"name": "   "})", 400},
        {"PATCH", agentPath, R"({"archived": "yes"})", 400},
        {"PATCH", agentPath, R"({"w": 0})", 400},
        {"PATCH", agentPath, R"({"name": "nuevo", "h": -3})", 400},
        {"POST", agentPath + QStringLiteral("/order"), R"({"text": 5})", 400},
        {"POST", agentPath + QStringLiteral("/model"), "{}", 400},
        {"POST", agentPath + QStringLiteral("/account"), R"({"account_id": "nope"})", 404},
        {"POST", QStringLiteral("api/agents/nope/order"), R"({"text": "hola"})", 404},
        {"DELETE", QStringLiteral("api/agents/nope"), {}, 404},
        {"PATCH", QStringLiteral("api/projects/nope"), R"({"name": "x"})", 404},
        {"PATCH", QStringLiteral("api/projects/") + project, R"({"browser": "maybe"})", 400},
        {"POST", QStringLiteral("api/projects/") + project + QStringLiteral("/git"), R"({"action": "rebase"})", 400},
        {"POST", QStringLiteral("api/projects/") + project + QStringLiteral("/git"),
         R"({"action": "fetch", "folder": "../.."})", 400},
        {"PUT", QStringLiteral("api/projects/") + project + QStringLiteral("/logo"), "not a png", 400},
        {"POST", QStringLiteral("api/routines"), R"({"name": "x"})", 400},
        {"PUT", QStringLiteral("api/routines/nope"), "{}", 404},
        {"POST", QStringLiteral("api/accounts"), R"({"label": "x", "provider": "gemini"})", 400},
        {"DELETE", QStringLiteral("api/accounts/nope"), {}, 404},
        {"PUT", QStringLiteral("api/settings/browser"), R"({"enabled": true})", 400},
        {"PUT", QStringLiteral("api/settings/accounts"), R"({"auto_switch": "on"})", 400},
        {"POST", QStringLiteral("api/import"), R"({"paths": ["/no/such/folder"]})", 400},
        {"GET", QStringLiteral("api/nothing"), {}, 404},
        // Text that is no Unicode (a lone UTF-16 surrogate escape), in any field of any route,
        // and what JSON forbids though a lenient reader takes it: the client could not read it back.
        {"PATCH", agentPath, R"({"name": "x \udc00 y"})", 400},
        {"PATCH", agentPath, R"({"role": "\ud83d"})", 400},
        {"PATCH", agentPath, R"({"x": 10, "\udfff": 1})", 400},
        {"PATCH", agentPath, "{\"name\": \"a\x01b\"}", 400},
        // A number the runner would write back digit by digit, past what the client reads.
        {"PATCH", agentPath, R"({"x": 18446744073709551615})", 400},
        {"PATCH", agentPath, R"({"y": -1.8446744073709552e19})", 400},
        {"PATCH", agentPath, "\xef\xbb\xbf{\"name\": \"nuevo\"}", 400},
        {"POST", QStringLiteral("api/agents"),
         R"({"kind": "shell", "name": "\ude00\ud83d", "project_id": ")" + project.toUtf8() + R"("})", 400},
        {"POST", agentPath + QStringLiteral("/order"), R"({"text": "ls \ud800"})", 400},
        {"PATCH", QStringLiteral("api/projects/") + project, R"({"name": "web\udbff"})", 400},
        {"POST", QStringLiteral("api/accounts"), R"({"label": "\udc00"})", 400},
        {"PUT", QStringLiteral("api/settings/browser"),
         R"({"enabled": true, "visible": true, "search": "custom", "custom_search": "\udc00{q}"})", 400},
    };
    for (const Case &c : cases) {
        const auto response = harness.call(c.method, c.path, c.body);
        // The method, path and body are printed on failure, because many rows share the same path
        // and the status alone would not tell which one broke.
        EXPECT_EQ(response.status, c.status)
            << c.method.constData() << ' ' << qPrintable(c.path) << ' ' << c.body.constData();
        EXPECT_FALSE(response.error().isEmpty()) << qPrintable(c.path);
    }
    // One comparison after all the cases covers them together: a field applied by any refused
    // request and left in place shows up here.
    EXPECT_EQ(harness.call("GET", QStringLiteral("api/state")).body, before);
}

// Takes one shell agent through its life under a single id: running, stopped on request,
// restarted, ended by itself, edited, and deleted.
TEST(RunnerApi, ShellAgentFollowsItsProcess)
{
    RunnerHarness harness;
    const QString project = harness.addProject(harness.makeRepository(QStringLiteral("repo")));
    const QString id = harness.addShellAgent(project);
    const QString path = QStringLiteral("api/agents/") + id;
    // Fetches the agent anew on each call, which is what lets waitUntil see the status move.
    const auto status = [&] { return harness.agent(id)[QLatin1String("status")].toString(); };
    ASSERT_EQ(status(), QStringLiteral("running"));

    EXPECT_EQ(harness.call("POST", path + QStringLiteral("/stop")).status, 200);
    // The 200 above says that the stop was accepted; the process may need a moment to end, so the
    // status is polled.
    EXPECT_TRUE(waitUntil([&] { return status() == QLatin1String("stopped"); })) << qPrintable(status());
    // A stopped agent has no process to receive the text, so the order is refused as a conflict
    // with its current state (409). The request itself is well formed, hence not 400.
    EXPECT_EQ(
        harness
            .call("POST", path + QStringLiteral("/order"), QJsonObject{{QStringLiteral("text"), QStringLiteral("ls")}})
            .status,
        409);

    EXPECT_EQ(harness.call("POST", path + QStringLiteral("/restart")).status, 200);
    EXPECT_TRUE(waitUntil([&] { return status() == QLatin1String("running"); }));
    // The order reaches the shell as a typed command, so the shell ends itself with code 3. That
    // must be reported as "exited" with the code in the detail, apart from "stopped", which is the
    // result of a stop request.
    harness.call("POST", path + QStringLiteral("/order"),
                 QJsonObject{{QStringLiteral("text"), QStringLiteral("exit 3")}});
    EXPECT_TRUE(waitUntil([&] { return status() == QLatin1String("exited"); }));
    EXPECT_EQ(harness.agent(id)[QLatin1String("detail")], QStringLiteral("Terminó con código 3."));

    // Edits are accepted although the process has ended. y may be negative, since a position can
    // lie on either side of the origin, while w and h must be above zero, as the refused cases in
    // the bad input test show. The spaces around the name are there to be trimmed: "  obra  " is
    // stored as "obra".
    const auto patched = harness.call("PATCH", path,
                                      QJsonObject{{QStringLiteral("x"), 120},
                                                  {QStringLiteral("y"), -40},
                                                  {QStringLiteral("w"), 640},
                                                  {QStringLiteral("h"), 400},
                                                  {QStringLiteral("name"), QStringLiteral("  obra  ")},
                                                  {QStringLiteral("color"), QStringLiteral("#ff0000")},
                                                  {QStringLiteral("archived"), true},
                                                  {QStringLiteral("role"), QStringLiteral("revisor")}});
    EXPECT_EQ(patched.status, 200);
    // The effort has its own route and takes its text under "value", but it is read back from the
    // same agent record as the patched fields.
    harness.call("POST", path + QStringLiteral("/effort"),
                 QJsonObject{{QStringLiteral("value"), QStringLiteral("high")}});
    const QJsonObject agent = harness.agent(id);
    EXPECT_EQ(agent[QLatin1String("x")].toDouble(), 120);
    EXPECT_EQ(agent[QLatin1String("y")].toDouble(), -40);
    EXPECT_EQ(agent[QLatin1String("name")], QStringLiteral("obra"));
    EXPECT_EQ(agent[QLatin1String("archived")], true);
    EXPECT_EQ(agent[QLatin1String("role")], QStringLiteral("revisor"));
    EXPECT_EQ(agent[QLatin1String("effort")], QStringLiteral("high"));

    EXPECT_EQ(harness.call("DELETE", path).status, 200);
    EXPECT_TRUE(harness.agent(id).isEmpty());
    // The second DELETE finds no such agent and gives 404, so deleting is not silently repeatable.
    EXPECT_EQ(harness.call("DELETE", path).status, 404);
}

TEST(RunnerApi, MissingToolGivesAnErrorStatusWithADetail)
{
    RunnerHarness harness;
    // The test needs a machine where the tool cannot be found. With codex installed the agent
    // could start, and the expected error would not occur.
    if (!harness.runner().tools().path(QStringLiteral("codex")).isEmpty())
        GTEST_SKIP() << "codex is installed here";
    const QString project = harness.addProject(harness.makeRepository(QStringLiteral("repo")));
    const auto created = harness.call("POST", QStringLiteral("api/agents"),
                                      QJsonObject{{QStringLiteral("kind"), QStringLiteral("codex")},
                                                  {QStringLiteral("project_id"), project},
                                                  {QStringLiteral("name"), QStringLiteral("agente-1")}});
    // Creation still answers 200: the agent is added, and the failed start is told in its own
    // status and detail. A client therefore has to look at the agent's status and not just at the
    // reply.
    ASSERT_EQ(created.status, 200);
    const QJsonObject agent = harness.agent(created.json()[QLatin1String("id")].toString());
    EXPECT_EQ(agent[QLatin1String("status")], QStringLiteral("error"));
    // Just the start of the message is checked, so the rest of the text can change freely.
    EXPECT_TRUE(agent[QLatin1String("detail")].toString().startsWith(QStringLiteral("No encontré codex")));
}

// Creates two agents with isolated copies, changes a file in one of them, and deletes both. The
// copy with work in it must survive, and the untouched one must vanish together with its branch.
TEST(RunnerApi, IsolatedCopyIsAWorktreeKeptOnlyWithChanges)
{
    RunnerHarness harness;
    const QString project = harness.addProject(harness.makeRepository(QStringLiteral("repo")));
    // The command sleeps so that the agent has a live process during the test, and so the
    // deletions below also have to deal with a running program. keep_branch is false, which is why
    // the clean copy's branch is expected to be gone at the end.
    const auto create = [&](const QString &name) {
        return harness
            .call("POST", QStringLiteral("api/agents"),
                  QJsonObject{{QStringLiteral("kind"), QStringLiteral("cli")},
                              {QStringLiteral("cli"), QStringLiteral("custom")},
                              {QStringLiteral("command"), QStringLiteral("sleep 30")},
                              {QStringLiteral("project_id"), project},
                              {QStringLiteral("name"), name},
                              {QStringLiteral("worktree"), true},
                              {QStringLiteral("keep_branch"), false}})
            .json()[QLatin1String("id")]
            .toString();
    };
    const QString clean = create(QStringLiteral("Limpio"));
    const QString dirty = create(QStringLiteral("Con cambios"));
    const QJsonObject cleanCopy = harness.agent(clean)[QLatin1String("worktree")].toObject();
    const QJsonObject dirtyCopy = harness.agent(dirty)[QLatin1String("worktree")].toObject();
    // In a linked worktree .git is a file that points to the main repository, not a folder;
    // exists() accepts both.
    ASSERT_TRUE(QFileInfo(cleanCopy[QLatin1String("path")].toString() + QStringLiteral("/.git")).exists());
    // The branch is derived from the agent's name, in lower case and under a fixed prefix:
    // "Limpio" gives "corvane/limpio".
    EXPECT_EQ(cleanCopy[QLatin1String("branch")], QStringLiteral("corvane/limpio"));
    // The agent has to work inside its copy. If cwd were still the repository, its changes would
    // land in the shared folder.
    EXPECT_EQ(harness.agent(clean)[QLatin1String("cwd")], cleanCopy[QLatin1String("path")]);

    // The file is neither added nor committed, so it exists nowhere but in this copy. Untracked
    // work has to count as a change, or deleting the agent would lose it.
    QFile change(dirtyCopy[QLatin1String("path")].toString() + QStringLiteral("/nuevo.txt"));
    ASSERT_TRUE(change.open(QIODevice::WriteOnly));
    change.write("trabajo sin commit\n");
    change.close();

    const auto keptReply = harness.call("DELETE", QStringLiteral("api/agents/") + dirty);
    // The reply gives the path of the copy that stayed, so the client can tell the user where the
    // work is.
    EXPECT_EQ(keptReply.json()[QLatin1String("kept_worktree")], dirtyCopy[QLatin1String("path")]);
    // Looks at the disk, so a reply that names the path after removing the folder would still
    // fail.
    EXPECT_TRUE(change.exists());

    const auto cleanReply = harness.call("DELETE", QStringLiteral("api/agents/") + clean);
    // The key is left out when nothing was kept; its presence alone tells the client that a copy
    // remains.
    EXPECT_FALSE(cleanReply.json().contains(QLatin1String("kept_worktree")));
    EXPECT_FALSE(QFileInfo::exists(cleanCopy[QLatin1String("path")].toString()));
    // A worktree's branches live in the main repository, so removing the folder does not remove
    // the branch. The list is therefore read from the main repository.
    QProcess branches;
    branches.setWorkingDirectory(harness.folder() + QStringLiteral("/repo"));
    branches.start(QStringLiteral("git"), {QStringLiteral("branch"), QStringLiteral("--list")});
    branches.waitForFinished();
    EXPECT_FALSE(branches.readAll().contains(cleanCopy[QLatin1String("branch")].toString().toUtf8()));
}

TEST(RunnerApi, ProjectLookBrowserAndPicture)
{
    RunnerHarness harness;
    const QString project = harness.addProject(harness.makeRepository(QStringLiteral("repo")));
    const QString path = QStringLiteral("api/projects/") + project;
    // Reads the project from a new snapshot each time, so the checks after every PATCH see the
    // current record.
    const auto project_ = [&] { return byId(harness.state()[QLatin1String("projects")].toArray(), project); };

    // The path differs by its trailing slash, yet the same id must come back: folders are compared
    // in a normalised form, not as typed text.
    EXPECT_EQ(harness.addProject(harness.folder() + QStringLiteral("/repo/")), project)
        << "the same folder twice is one project";
    harness.call("PATCH", path,
                 QJsonObject{{QStringLiteral("browser"), QStringLiteral("off")},
                             {QStringLiteral("color"), QStringLiteral("#123456")}});
    // The request takes the words "off" and "default", but the snapshot shows a boolean. "off"
    // becomes false, and "default" removes the key, which leaves the project to the general
    // setting.
    EXPECT_EQ(project_()[QLatin1String("browser")], false);
    EXPECT_EQ(project_()[QLatin1String("color")], QStringLiteral("#123456"));
    harness.call(
        "PATCH", path,
        QJsonObject{{QStringLiteral("browser"), QStringLiteral("default")}, {QStringLiteral("color"), QString()}});
    EXPECT_FALSE(project_().contains(QLatin1String("browser")));
    // An empty color clears the project's own one, and the key goes away instead of staying as an
    // empty string.
    EXPECT_FALSE(project_().contains(QLatin1String("color")));

    EXPECT_EQ(harness.call("GET", path + QStringLiteral("/logo")).status, 404);
    // The eight-byte PNG signature followed by 100 filler bytes, 108 in all. It is no picture that
    // could be decoded, so its acceptance shows that the upload is judged by its signature and not
    // by decoding it.
    const QByteArray png = QByteArrayLiteral("\x89PNG\r\n\x1a\n") + QByteArray(100, 'x');
    EXPECT_EQ(
        harness
            .call("PUT", path + QStringLiteral("/logo"), png, RunnerHarness::testToken, {{"Content-Type", "image/png"}})
            .status,
        200);
    EXPECT_TRUE(project_().contains(QLatin1String("image")));
    // The picture must come back byte for byte, without being converted on the way.
    EXPECT_EQ(harness.call("GET", path + QStringLiteral("/logo")).body, png);
    // The body is png, then png.size() + maxImageBytes filler bytes, which makes it 216 bytes
    // longer than the limit. It starts with the valid signature so that the size is the reason for
    // the refusal: 413, not the 400 given for a body that is no PNG.
    EXPECT_EQ(harness
                  .call("PUT", path + QStringLiteral("/logo"),
                        QByteArray(png.size() + ProjectRegistry::maxImageBytes, 'x').prepend(png),
                        RunnerHarness::testToken, {{"Content-Type", "image/png"}})
                  .status,
              413);
    EXPECT_EQ(harness.call("DELETE", path + QStringLiteral("/logo")).status, 200);
    EXPECT_FALSE(project_().contains(QLatin1String("image")));

    // A project in use stays; once empty it can go.
    const QString agent = harness.addShellAgent(project);
    // Deleting the project under an existing agent would leave that agent with a project_id that
    // leads nowhere, so it is refused with 409 until the agent is gone.
    EXPECT_EQ(harness.call("DELETE", path).status, 409);
    harness.call("DELETE", QStringLiteral("api/agents/") + agent);
    EXPECT_EQ(harness.call("DELETE", path).status, 200);
    EXPECT_TRUE(harness.state()[QLatin1String("projects")].toArray().isEmpty());
}

TEST(RunnerApi, FoldersAndImportCandidates)
{
    RunnerHarness harness;
    const QString home = QDir::homePath();
    // An empty .git folder is enough here: candidates are found by that name, without asking git
    // whether the repository is valid.
    QDir().mkpath(home + QStringLiteral("/code/uno/.git"));
    QDir().mkpath(home + QStringLiteral("/code/dos"));
    QDir().mkpath(home + QStringLiteral("/tres/.git"));
    QDir().mkpath(home + QStringLiteral("/a/b/c/.git")); // three levels: too deep

    // The path is percent-encoded because characters such as & or # in a folder name would
    // otherwise cut the query short.
    const QJsonArray folders = QJsonDocument::fromJson(harness
                                                           .call("GET",
                                                                 QStringLiteral("api/fs/dirs?path=")
                                                                     + QString::fromUtf8(QUrl::toPercentEncoding(
                                                                         home + QStringLiteral("/code"))))
                                                           .body)
                                   .array();
    // An existing folder lists its direct subfolders as full paths, sorted by name: dos comes
    // before uno although uno was created first.
    EXPECT_EQ(folders, (QJsonArray{home + QStringLiteral("/code/dos"), home + QStringLiteral("/code/uno")}));
    const QJsonArray partial = QJsonDocument::fromJson(harness
                                                           .call("GET",
                                                                 QStringLiteral("api/fs/dirs?path=")
                                                                     + QString::fromUtf8(QUrl::toPercentEncoding(
                                                                         home + QStringLiteral("/code/u"))))
                                                           .body)
                                   .array();
    // "/code/u" does not exist, so its last part is taken as the beginning of a name within
    // "/code". Of dos and uno, just uno matches, which is what completion while typing needs.
    EXPECT_EQ(partial, QJsonArray{home + QStringLiteral("/code/uno")});

    const auto candidates = [&] {
        QStringList paths;
        for (const QJsonValue &c :
             QJsonDocument::fromJson(harness.call("GET", QStringLiteral("api/import")).body).array())
            paths << c[QLatin1String("path")].toString();
        return paths;
    };
    // The list is exact, so it also proves what is left out: dos has no .git, and a/b/c lies three
    // levels below the home folder, while code/uno at two levels is still found.
    EXPECT_EQ(candidates(), (QStringList{home + QStringLiteral("/code/uno"), home + QStringLiteral("/tres")}));
    EXPECT_EQ(harness
                  .call("POST", QStringLiteral("api/import"),
                        QJsonObject{{QStringLiteral("paths"), QJsonArray{home + QStringLiteral("/tres")}}})
                  .status,
              200);
    // Once imported, tres is a project and is no longer offered; uno stays because it was not in
    // the posted paths.
    EXPECT_EQ(candidates(), QStringList{home + QStringLiteral("/code/uno")});
}

TEST(RunnerApi, RoutinesAccountsAndSettingsAreStored)
{
    RunnerHarness harness;
    const QString project = harness.addProject(harness.makeRepository(QStringLiteral("repo")));
    // Kept as one object because PUT is sent the whole routine again below, with one value
    // altered.
    const QJsonObject routine{{QStringLiteral("name"), QStringLiteral("Revisar")},
                              {QStringLiteral("project_id"), project},
                              {QStringLiteral("agent_kind"), QStringLiteral("shell")},
                              {QStringLiteral("prompt"), QStringLiteral("ls")},
                              {QStringLiteral("schedule"),
                               QJsonObject{{QStringLiteral("kind"), QStringLiteral("daily")},
                                           {QStringLiteral("time"), QStringLiteral("09:30")},
                                           {QStringLiteral("days"), QJsonArray{1, 2}}}},
                              {QStringLiteral("into"), QStringLiteral("new_agent")},
                              {QStringLiteral("enabled"), true}};
    const QString id =
        harness.call("POST", QStringLiteral("api/routines"), routine).json()[QLatin1String("id")].toString();
    QJsonObject stored = harness.state()[QLatin1String("routines")][0].toObject();
    EXPECT_EQ(stored[QLatin1String("id")], id);
    // Monday 2 March 2026 at 08:00: next at 09:30 the same day.
    EXPECT_EQ(stored[QLatin1String("next_run")].toDouble(),
              QDateTime(QDate(2026, 3, 2), QTime(9, 30)).toMSecsSinceEpoch() / 1000.0);

    QJsonObject paused = routine;
    paused.insert(QStringLiteral("enabled"), false);
    EXPECT_EQ(harness.call("PUT", QStringLiteral("api/routines/") + id, paused).status, 200);
    stored = harness.state()[QLatin1String("routines")][0].toObject();
    EXPECT_EQ(stored[QLatin1String("enabled")], false);
    // A paused routine has no next run. The key must disappear, since a leftover time would
    // announce a run that will not take place.
    EXPECT_FALSE(stored.contains(QLatin1String("next_run")));
    EXPECT_EQ(harness.call("DELETE", QStringLiteral("api/routines/") + id).status, 200);
    EXPECT_TRUE(harness.state()[QLatin1String("routines")].toArray().isEmpty());

    const QString account = harness
                                .call("POST", QStringLiteral("api/accounts"),
                                      QJsonObject{{QStringLiteral("label"), QStringLiteral("Casa")}})
                                .json()[QLatin1String("id")]
                                .toString();
    // No provider was posted, so the runner fills in "claude".
    EXPECT_EQ(harness.state()[QLatin1String("accounts")][0][QLatin1String("provider")], QStringLiteral("claude"));
    EXPECT_EQ(harness.call("POST", QStringLiteral("api/accounts/") + account + QStringLiteral("/refresh")).status, 200);
    // Limits are an empty object until the first refresh, as the snapshot test shows. Afterwards
    // updated_at is a number, which lets a client tell an account that was checked from one that
    // never was.
    EXPECT_TRUE(
        harness.state()[QLatin1String("accounts")][0][QLatin1String("limits")][QLatin1String("updated_at")].isDouble());
    EXPECT_EQ(harness.call("DELETE", QStringLiteral("api/accounts/") + account).status, 200);

    // Just auto_switch is sent. The check below that stop_at_limit is still false makes sure that
    // setting one does not turn on the other.
    harness.call("PUT", QStringLiteral("api/settings/accounts"), QJsonObject{{QStringLiteral("auto_switch"), true}});
    // The browser settings are sent as a whole; a body with nothing but "enabled" is refused in
    // the bad input test. The search address with its %s placeholder must be stored as typed,
    // without being encoded or filled in.
    harness.call("PUT", QStringLiteral("api/settings/browser"),
                 QJsonObject{{QStringLiteral("enabled"), false},
                             {QStringLiteral("visible"), true},
                             {QStringLiteral("search"), QStringLiteral("custom")},
                             {QStringLiteral("custom_search"), QStringLiteral("https://s.example/?q=%s")}});
    const QJsonObject state = harness.state();
    EXPECT_EQ(state[QLatin1String("auto_switch")], true);
    EXPECT_EQ(state[QLatin1String("stop_at_limit")], false);
    EXPECT_EQ(state[QLatin1String("browser_settings")][QLatin1String("custom_search")],
              QStringLiteral("https://s.example/?q=%s"));
}

TEST(RunnerApi, GitActionsAndPushReachARealRemote)
{
    RunnerHarness harness;
    const QString origin = harness.folder() + QStringLiteral("/origin.git");
    // A bare repository serves as the remote because git by default refuses a push to the branch
    // that is checked out in a normal one. execute() blocks until git ends, so the folder is ready
    // for the next step.
    QProcess::execute(QStringLiteral("git"),
                      {QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("--bare"), origin});
    const QString repo = harness.makeRepository(QStringLiteral("repo"));
    QProcess::execute(QStringLiteral("git"),
                      {QStringLiteral("-C"), repo, QStringLiteral("remote"), QStringLiteral("add"),
                       QStringLiteral("origin"), origin});
    const QString project = harness.addProject(repo);
    const QString gitPath = QStringLiteral("api/projects/") + project + QStringLiteral("/git");

    // A branch without upstream is published under its own name.
    EXPECT_EQ(harness.call("POST", gitPath, QJsonObject{{QStringLiteral("action"), QStringLiteral("push")}}).status,
              200);
    // The upstream appearing as origin/main proves that the push also set up tracking. It is
    // polled because the repository's record may be refreshed after the reply.
    EXPECT_TRUE(waitUntil([&] {
        return byId(harness.state()[QLatin1String("projects")].toArray(),
                    project)[QLatin1String("repo")][QLatin1String("upstream")]
            == QStringLiteral("origin/main");
    }));
    // These run after the push on purpose: a plain pull needs an upstream branch, and it is the
    // push that sets it.
    for (const char *action : {"fetch", "pull"})
        EXPECT_EQ(
            harness.call("POST", gitPath, QJsonObject{{QStringLiteral("action"), QString::fromUtf8(action)}}).status,
            200)
            << action;
    const QJsonObject state =
        byId(harness.state()[QLatin1String("projects")].toArray(), project)[QLatin1String("repo")].toObject();
    EXPECT_EQ(state[QLatin1String("remote")], origin);
    // Nothing was committed since the push, so the local branch and its upstream are level.
    EXPECT_EQ(state[QLatin1String("ahead")].toInt(), 0);

    // An agent's isolated copy is pushed on its own branch.
    const QString agent = harness
                              .call("POST", QStringLiteral("api/agents"),
                                    QJsonObject{{QStringLiteral("kind"), QStringLiteral("cli")},
                                                {QStringLiteral("cli"), QStringLiteral("custom")},
                                                {QStringLiteral("command"), QStringLiteral("sleep 30")},
                                                {QStringLiteral("project_id"), project},
                                                {QStringLiteral("worktree"), true}})
                              .json()[QLatin1String("id")]
                              .toString();
    const auto pushed = harness.call("POST", QStringLiteral("api/agents/") + agent + QStringLiteral("/push"));
    EXPECT_EQ(pushed.status, 200) << qPrintable(pushed.error());
    // The reply offers compare_url for remotes whose web pages are known; a plain folder path has
    // none, so the key is left out.
    EXPECT_FALSE(pushed.json().contains(QLatin1String("compare_url"))) << "a local remote is no known forge";
    // Branches are listed in the remote itself. Finding the agent's branch there shows that the
    // commits arrived, which the 200 alone would not.
    QProcess branches;
    branches.start(QStringLiteral("git"),
                   {QStringLiteral("-C"), origin, QStringLiteral("branch"), QStringLiteral("--list")});
    branches.waitForFinished();
    EXPECT_TRUE(branches.readAll().contains(
        harness.agent(agent)[QLatin1String("worktree")][QLatin1String("branch")].toString().toUtf8()));
    // This agent works directly in the project folder and has no copy or branch of its own, so
    // there is nothing for this route to push and it answers 400.
    EXPECT_EQ(
        harness.call("POST", QStringLiteral("api/agents/") + harness.addShellAgent(project) + QStringLiteral("/push"))
            .status,
        400);
}
