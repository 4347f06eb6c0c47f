/*
 * Runs a state runner against the application's own requests and sockets and checks what it holds,
 * sends and logs afterwards. Each test builds its own Served, which writes a JSON state to a
 * temporary folder and starts the runner on it, so no change passes from one test to another.
 * Changes go in as api calls, as a new save of the state file or through RunnerControl, and are
 * read back from "api/state", the event channel or the request log. Socket traffic arrives in its
 * own time, so tests wait for a condition before they check it.
 */
#include "support/state/StateRunner.h"
#include "link/RunnerApi.h"
#include "link/RunnerError.h"
#include "link/SnapshotDecoder.h"
#include "sheets/FolderListing.h"
#include "sheets/FolderReply.h"
#include "support/FailureOf.h"
#include "support/FakeRunner.h"
#include "support/RunTask.h"
#include "support/Wait.h"
#include "support/state/RequestLog.h"
#include "support/state/RunnerControl.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QWebSocket>

#include <gtest/gtest.h>

using namespace corvane;
using corvane::test::failureOf;
using corvane::test::runTask;
using corvane::test::waitUntil;

namespace {

// Tests rely on details here. a1 has one pending question and a worktree, and c1 is not signed in.
// The three faults hit only a2, so a1 can be changed freely. Some tests make variants by replacing
// the exact text "Pagos" in its quotes or the opening of "faults", so a change of name or spacing
// there makes the replacement do nothing.
const char *const state = R"({
  "snapshot": {
    "projects": [{"id": "p1", "name": "tienda", "path": "/home/ana/tienda", "is_git": true}],
    "accounts": [{"id": "c1", "label": "Trabajo", "color": "#10b981", "limits": {},
                  "tokens": {"h5": 0, "d1": 0, "d7": 0, "d30": 0}}],
    "agents": [
      {"id": "a1", "name": "Pagos", "kind": "claude", "project_id": "p1", "cwd": "/home/ana/tienda",
       "status": "needs_you", "x": 0, "y": 0, "w": 560, "h": 380, "model": "opus", "model_label": "Opus",
       "worktree": {"path": "/home/ana/tienda-pagos", "branch": "corvane/pagos"},
       "permissions": [{"id": "q1", "tool_name": "Bash", "tool_input": {"command": "ls"}}]},
      {"id": "a2", "name": "Servidor", "kind": "shell", "project_id": "p1", "cwd": "/home/ana/tienda",
       "status": "stopped", "x": 600, "y": 0, "w": 560, "h": 380}
    ],
    "routines": []
  },
  "sessions": [{"id": "s1", "title": "Reembolso", "updated_at": 1, "prompts": 2, "project_id": "p1", "kind": "claude"}],
  "agent_sessions": {"a1": [{"id": "s1", "title": "Reembolso", "updated_at": 1}]},
  "import": [{"path": "/home/ana/notas", "name": "notas", "is_git": false, "sessions": 2, "last_active": 1,
              "providers": ["claude"], "suggested": true}],
  "folders": {"/home/ana": ["/home/ana/notas", "/home/ana/tienda", "/home/ana/Trabajo"]},
  "terminals": {"a1": "hola\ndesde a1"},
  "faults": [
    {"method": "DELETE", "path": "api/agents/a2", "status": 507, "error": "No queda espacio."},
    {"method": "PATCH", "path": "api/agents/a2", "status": 500},
    {"path": "api/agents/a2/restart", "drop": true}
  ]
})";

// A state runner serving `state` from a file of its own, with its request log beside it.
struct Served {
    // The order of the members matters. The two paths are derived from the folder, so it comes
    // first, and since members are destroyed in reverse, the state runner goes before the runner
    // it was given and the folder is deleted last.
    QTemporaryDir folder;
    QString file = folder.filePath(QStringLiteral("state.json"));
    QString log = folder.filePath(QStringLiteral("requests.log"));
    test::FakeRunner runner;
    std::unique_ptr<test::StateRunner> served;

    explicit Served(const QByteArray &content = state)
    {
        // The file has to be there before the StateRunner is built on it, which is why served is a
        // pointer filled in here and not a plain member.
        write(content);
        served = std::make_unique<test::StateRunner>(runner, file, log);
    }

    // As an editor saves: a new file renamed over the old one.
    void write(const QByteArray &content) const
    {
        const QString next = file + QStringLiteral(".new");
        QFile out(next);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(content);
        // Closing writes out what is still buffered, so the file is whole before it takes its
        // final name.
        out.close();
        // QFile::rename does not replace an existing file, so the old one has to go first. On the
        // first write there is none, and the failed removal is ignored. For a moment between the
        // two calls no state file exists.
        QFile::remove(file);
        EXPECT_TRUE(QFile::rename(next, file));
    }

    // Asks the runner anew on each call, so two calls in one test can give different states.
    QJsonObject snapshot() const { return runTask(runner.endpoint().call("GET", QStringLiteral("api/state"))); }

    // The state as the window reads it: whatever the requests changed still decodes.
    Snapshot decoded() const
    {
        // A new decoder each time, so the result depends on this state alone and not on one
        // decoded before.
        SnapshotDecoder decoder;
        return decoder.decode(QJsonDocument(snapshot()).toJson());
    }

    // An unknown id gives an empty object, which the tests of deletion use as the sign that the
    // agent is gone.
    QJsonObject agent(const QString &id) const
    {
        for (const QJsonValue &agent : snapshot().value(QStringLiteral("agents")).toArray()) {
            if (agent[QStringLiteral("id")].toString() == id)
                return agent.toObject();
        }
        return {};
    }
};

// A missing key gives an undefined value, which equals neither null nor any text, so a comparison
// with an expected value fails when the key is absent.
QJsonValue field(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key));
}

} // namespace

TEST(StateRunner, AppliesWhatTheWindowAsksToItsAgents)
{
    // One row for each request: send makes it, and check gets the agent named here as the runner
    // holds it afterwards. A new action needs only a new row.
    struct Case {
        const char *name;
        std::function<QCoro::Task<>(Endpoint)> send;
        const char *agent;
        std::function<void(const QJsonObject &)> check;
    };
    const QList<Case> cases{
        {"rename", [](Endpoint e) { return api::rename(e, "a1", "Cobros"); }, "a1",
         [](const QJsonObject &a) {
             EXPECT_EQ(field(a, "name"), "Cobros");
             EXPECT_EQ(field(a, "name_source"), "user");
         }},
        {"place", [](Endpoint e) { return api::place(e, "a1", QRectF(10, 20, 600, 400)); }, "a1",
         [](const QJsonObject &a) {
             EXPECT_EQ(QRectF(field(a, "x").toDouble(), field(a, "y").toDouble(), field(a, "w").toDouble(),
                              field(a, "h").toDouble()),
                       QRectF(10, 20, 600, 400));
         }},
        {"archive", [](Endpoint e) { return api::archive(e, "a1", true); }, "a1",
         [](const QJsonObject &a) { EXPECT_EQ(field(a, "archived"), true); }},
        {"colour", [](Endpoint e) { return api::setColor(e, "a1", "#ff0000"); }, "a1",
         [](const QJsonObject &a) { EXPECT_EQ(field(a, "color"), "#ff0000"); }},
        {"answer", [](Endpoint e) { return api::answer(e, "a1", "q1", "allow", std::nullopt, std::nullopt); }, "a1",
         [](const QJsonObject &a) {
             // q1 was the only question, so answering it leaves an empty list, not an absent key,
             // and takes the agent from "needs_you" to "working".
             EXPECT_EQ(field(a, "permissions"), QJsonArray());
             EXPECT_EQ(field(a, "status"), "working");
         }},
        {"order", [](Endpoint e) { return api::order(e, "a1", "sigue"); }, "a1",
         [](const QJsonObject &a) { EXPECT_EQ(field(a, "status"), "working"); }},
        {"stop", [](Endpoint e) { return api::stop(e, "a1"); }, "a1",
         [](const QJsonObject &a) { EXPECT_EQ(field(a, "status"), "stopped"); }},
        {"restart", [](Endpoint e) { return api::restart(e, "a1"); }, "a1",
         [](const QJsonObject &a) { EXPECT_EQ(field(a, "status"), "ready"); }},
        {"model", [](Endpoint e) { return api::setModel(e, "a1", "sonnet"); }, "a1",
         [](const QJsonObject &a) {
             EXPECT_EQ(field(a, "model"), "sonnet");
             EXPECT_FALSE(a.contains(QLatin1String("model_label"))); // the catalogue names it now
         }},
        {"account", [](Endpoint e) { return api::switchAccount(e, "a1", "c1"); }, "a1",
         [](const QJsonObject &a) { EXPECT_EQ(field(a, "account_id"), "c1"); }},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.name);
        // A new runner for each case, so each starts from the file: "order", for one, still finds
        // a1 waiting on its question although "answer" ran before it.
        Served served;
        runTask(each.send(served.runner.endpoint()));
        each.check(served.agent(QString::fromLatin1(each.agent)));
        // A change can leave the right field and still break the state for the window, so the
        // whole of it is decoded too.
        EXPECT_NO_THROW(served.decoded());
    }
}

TEST(StateRunner, AnswersWhatTheApplicationReadsFromItsActions)
{
    Served served;
    const Endpoint runner = served.runner.endpoint();

    // a1 has only q1 pending, so q9 stands for a question that was already answered.
    EXPECT_EQ(failureOf(api::answer(runner, "a1", "q9", "deny", std::nullopt, std::nullopt)),
              "Esa pregunta ya no está pendiente.");
    // The reply carries the path of the deleted agent's worktree, here the one a1 has in the file.
    EXPECT_EQ(runTask(api::deleteAgent(runner, "a1")), "/home/ana/tienda-pagos");
    EXPECT_TRUE(served.agent("a1").isEmpty());

    const std::optional<QString> created = runTask(
        api::createAgent(runner, QJsonObject{{"kind", "codex"}, {"project_id", "p1"}, {"prompt", "hola"}}));
    // Fatal, because the id is dereferenced from here to the end of the test.
    ASSERT_TRUE(created);
    EXPECT_EQ(field(served.agent(*created), "status"), "working");
    // The request names no folder, so the agent gets the path of its project p1. Its prompt is why
    // it starts out "working".
    EXPECT_EQ(field(served.agent(*created), "cwd"), "/home/ana/tienda");

    EXPECT_EQ(runTask(api::signIn(runner, "c1")), "login-c1");
    // The session that signIn returned is also written on the account, which is how the window
    // learns that a sign-in is running.
    EXPECT_EQ(served.snapshot()["accounts"][0]["login_session"], "login-c1");

    // With no id the routine is a new one. The file's list is empty, so it lands at index 0.
    runTask(api::saveRoutine(runner, std::nullopt, QJsonObject{{"name", "Diaria"}, {"prompt", "Revisa"}}));
    const QJsonValue routine = served.snapshot()["routines"][0];
    EXPECT_EQ(routine["name"], "Diaria");
    runTask(api::runRoutine(runner, routine["id"].toString()));
    EXPECT_TRUE(served.snapshot()["routines"][0]["last_run"].isDouble());

    const QByteArray png("\x89PNG\r\n\x1a\n-picture");
    runTask(api::uploadLogo(runner, "p1", png));
    EXPECT_EQ(runTask(api::logo(runner, "p1")), png);
    const QJsonValue image = served.snapshot()["projects"][0]["image"];
    EXPECT_TRUE(image.isString()); // a new key, so the window fetches the picture
    runTask(api::removeLogo(runner, "p1"));
    // A project without a logo gives no value instead of a failure.
    EXPECT_EQ(runTask(api::logo(runner, "p1")), std::nullopt);
    EXPECT_FALSE(served.snapshot()["projects"][0].toObject().contains("image"));

    // The project's look and browser setting come back as a runner keeps them: the setting as
    // true/false or absent, an empty colour as the automatic one.
    runTask(api::setBrowser(runner, "p1", "off"));
    runTask(api::setLook(runner, "p1", std::nullopt, QStringLiteral("#ff0000"), QStringLiteral("🛒")));
    ASSERT_NO_THROW(served.decoded());
    // An absent setting would not equal false here, so this passes only if "off" was stored as a
    // real false. After "default" below, the value is gone altogether.
    EXPECT_EQ(served.decoded().projects[0].browser, false);
    runTask(api::setBrowser(runner, "p1", "on"));
    EXPECT_EQ(served.decoded().projects[0].browser, true);
    runTask(api::setBrowser(runner, "p1", "default"));
    runTask(api::setLook(runner, "p1", std::nullopt, QString(), QString()));
    EXPECT_EQ(served.decoded().projects[0].browser, std::nullopt);
    EXPECT_EQ(served.decoded().projects[0].color, std::nullopt);
    EXPECT_EQ(served.decoded().projects[0].icon, std::nullopt);

    runTask(api::addAccount(runner, "Personal", Account::Provider::codex));
    runTask(api::addProject(runner, "/home/ana/notas"));
    Snapshot snapshot;
    ASSERT_NO_THROW(snapshot = served.decoded());
    // New entries go to the end of their lists, so last() is the one just added.
    EXPECT_EQ(snapshot.accounts.last().label, "Personal");
    EXPECT_FALSE(snapshot.accounts.last().signedIn());
    // The request carries just the path, so the name is the runner's doing.
    EXPECT_EQ(snapshot.projects.last().name, "notas");
    // a1 was deleted and the codex agent added after a2, so it is still the last one: adding an
    // account and a project brought no agent.
    EXPECT_EQ(snapshot.agents.last().id, *created);
}

TEST(StateRunner, ServesWhatTheViewsReadBesidesTheState)
{
    Served served;
    const Endpoint runner = served.runner.endpoint();

    // The two session replies differ in shape: past sessions are wrapped in an object, an agent's
    // own are a bare list.
    EXPECT_EQ(QJsonDocument::fromJson(runTask(api::pastSessions(runner)))["sessions"][0]["id"], "s1");
    EXPECT_EQ(QJsonDocument::fromJson(runTask(api::agentSessions(runner, "a1")))[0]["title"], "Reembolso");
    // The file lists no sessions for a2, which must give an empty list and not an error.
    EXPECT_EQ(QJsonDocument::fromJson(runTask(api::agentSessions(runner, "a2"))).array(), QJsonArray());
    EXPECT_EQ(QJsonDocument::fromJson(runTask(runner.fetchData("api/import")))[0]["path"], "/home/ana/notas");

    // As the folder field asks while a path is typed: a folder's subfolders, or its parent's that
    // start with what follows the last "/".
    auto listing = [&runner](const QString &path) {
        std::unique_ptr<QNetworkReply> reply(FolderListing::request(runner, path).send());
        EXPECT_TRUE(waitUntil([&reply] { return reply->isFinished(); }));
        // A reply that does not decode turns into a marker no expectation contains, so it cannot
        // pass for the empty list expected of an unknown folder.
        return decodeFolderReply(reply->readAll()).value_or(QStringList{"<does not decode>"});
    };
    EXPECT_EQ(listing("/home/ana/"), QStringList({"/home/ana/notas", "/home/ana/tienda", "/home/ana/Trabajo"}));
    // What follows the last "/" is "t", and case does not count: "tienda" and "Trabajo" match,
    // "notas" does not. With the trailing "/" above, the prefix is empty and all three match.
    EXPECT_EQ(listing("/home/ana/t"), QStringList({"/home/ana/tienda", "/home/ana/Trabajo"}));
    EXPECT_EQ(listing("/elsewhere"), QStringList());

    // Importing a candidate makes it a project, and it is offered no more.
    runTask(runner.call("POST", "api/import", Body{{"paths", QJsonArray{"/home/ana/notas"}}}));
    // p1 keeps index 0, so the imported project is at 1.
    EXPECT_EQ(served.snapshot()["projects"][1]["path"], "/home/ana/notas");
    EXPECT_EQ(QJsonDocument::fromJson(runTask(runner.fetchData("api/import"))).array(), QJsonArray());
}

TEST(StateRunner, FailsTheRoutesItsFileNames)
{
    Served served;
    const Endpoint runner = served.runner.endpoint();

    // A fault's "error" text reaches the caller as it stands. The PATCH fault has none, so the
    // caller gets a general message with the status, 500.
    EXPECT_EQ(failureOf(api::deleteAgent(runner, "a2")), "No queda espacio.");
    EXPECT_EQ(failureOf(api::rename(runner, "a2", "x")), "Corvane respondió 500.");
    try {
        // runTask is called directly because the type of the exception matters: a cut connection
        // must be a TransportError, and any other exception leaves the try block and fails the
        // test.
        runTask(api::restart(runner, "a2"));
        ADD_FAILURE() << "a dropped connection succeeded";
    } catch (const TransportError &) {
    }
    // The agent's other routes still work.
    runTask(api::stop(runner, "a2"));
    EXPECT_EQ(field(served.agent("a2"), "status"), "stopped");
}

// A stream the file drops is cut while the file lists it, also each time it opens again; once
// the file no longer lists it, it stays open.
TEST(StateRunner, DropsTheStreamsItsFileNames)
{
    Served served;
    // Returns the open socket, which the caller has to keep: the checks below look at its state.
    const auto open = [&] {
        RunnerSocket events = served.runner.endpoint().socket(QStringLiteral("ws/events"));
        events.open();
        return events;
    };
    const RunnerSocket first = open();
    // The channel must be up before the file changes, or there would be no open stream to cut.
    ASSERT_TRUE(waitUntil([&] { return served.runner.eventClientCount() == 1; }));

    // Puts the new fault ahead of the others. The comma at its end keeps the JSON valid, since the
    // list already has entries.
    const QByteArray dropping = QByteArray(state).replace(R"("faults": [)",
                                                          R"("faults": [{"path": "ws/events", "drop": true},)");
    served.write(dropping);
    ASSERT_TRUE(waitUntil([&] { return first.socket->state() == QAbstractSocket::UnconnectedState; }));
    const RunnerSocket again = open();
    // The second request shows that the new socket reached the runner. Only then does an
    // unconnected state mean that it was cut and not that it never got there.
    ASSERT_TRUE(waitUntil([&] { return served.runner.requestsTo("GET", QStringLiteral("ws/events")).size() == 2; }));
    ASSERT_TRUE(waitUntil([&] { return again.socket->state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_EQ(served.runner.eventClientCount(), 0);

    served.write(state);
    const RunnerSocket mended = open();
    ASSERT_TRUE(waitUntil([&] { return mended.socket->state() == QAbstractSocket::ConnectedState; }));
    EXPECT_EQ(served.runner.eventClientCount(), 1);
}

TEST(StateRunner, SendsTheNewStateWhenTheFileIsSavedAgain)
{
    Served served;
    RunnerSocket events = served.runner.endpoint().socket(QStringLiteral("ws/events"));
    QStringList received;
    // Connected before the channel opens, so the state sent on opening cannot be missed.
    QObject::connect(events.socket.get(), &QWebSocket::textMessageReceived,
                     [&received](const QString &text) { received << text; });
    events.open();
    // The state comes as soon as the channel opens, then every new one.
    ASSERT_TRUE(waitUntil([&] { return received.size() == 1; }));
    EXPECT_TRUE(received.first().contains(QLatin1String("Pagos")));

    // Twice: a file renamed over the watched one must be watched again.
    for (const char *name : {"Cobros", "Reembolsos"}) {
        // Each round starts from the original text, not from the last save, so the name to replace
        // is always found.
        served.write(QByteArray(state).replace("\"Pagos\"", QByteArray("\"") + name + '"'));
        ASSERT_TRUE(waitUntil([&] { return !received.isEmpty() && received.last().contains(QLatin1String(name)); }))
            << name;
        // A request must give the same state as the one pushed to the channel.
        EXPECT_EQ(field(served.agent("a1"), "name"), QLatin1String(name));
    }
    // A file that does not read leaves the last state.
    served.write("{ not json");
    // The wait is for this save alone: a good file after a broken one has to come through as
    // usual.
    served.write(QByteArray(state).replace("\"Pagos\"", "\"Final\""));
    ASSERT_TRUE(waitUntil([&] { return received.last().contains(QLatin1String("Final")); }));
}

TEST(StateRunner, EchoesEveryTerminalAndKeepsItsGrid)
{
    Served served;
    // Text messages carry the grid and binary ones the output. Both are gathered, so a test can
    // compare all that a client got since it opened.
    struct Client {
        RunnerSocket socket;
        QStringList texts;
        QByteArray shown;
    };
    // The handlers keep a reference to the client, so it has to stay where it is while its socket
    // is open. They are connected before the socket opens so that the first grid and replay are
    // not lost.
    auto attach = [&served](Client &client, const QString &session = QStringLiteral("a1")) {
        client.socket = served.runner.endpoint().socket(QStringLiteral("ws/term/") + session);
        QObject::connect(client.socket.socket.get(), &QWebSocket::textMessageReceived,
                         [&client](const QString &text) { client.texts << text; });
        QObject::connect(client.socket.socket.get(), &QWebSocket::binaryMessageReceived,
                         [&client](const QByteArray &bytes) { client.shown += bytes; });
        client.socket.open();
    };

    Client first;
    attach(first);
    // The prompt is the last thing in the replay, so once it is there the whole text is.
    ASSERT_TRUE(waitUntil([&] { return first.shown.endsWith("$ "); }));
    // The file sets no grid, so a terminal starts at 80 by 24.
    EXPECT_EQ(first.texts, QStringList{R"({"cols":80,"rows":24})"});
    // The file's "\n" comes out as "\r\n", as a terminal needs it, and a prompt follows the text.
    EXPECT_EQ(first.shown, "hola\r\ndesde a1\r\n$ ");

    // Like the runner, a new size is answered with the size and the replay, so the client
    // repaints at its own width what it was first shown at the runner's.
    first.socket.socket->sendTextMessage(R"({"cols":100,"rows":30})");
    // The first replay is 18 bytes long, so more than 20 means that the second one has arrived as
    // well.
    ASSERT_TRUE(waitUntil([&] { return first.texts.size() == 2 && first.shown.size() > 20; }));
    EXPECT_EQ(first.texts.last(), R"({"cols":100,"rows":30})");
    EXPECT_EQ(first.shown, "hola\r\ndesde a1\r\n$ hola\r\ndesde a1\r\n$ ");
    // Typed bytes come back as a terminal shows them: "lsx" as it is, 0x7f as "\b \b", which wipes
    // the x, and Return as a new line with a new prompt.
    first.socket.socket->sendBinaryMessage("lsx\x7f\r");
    ASSERT_TRUE(waitUntil([&] { return first.shown.endsWith("ls\r\n$ ") || first.shown.endsWith("\b \b\r\n$ "); }));
    EXPECT_TRUE(first.shown.endsWith("lsx\b \b\r\n$ "));
    EXPECT_FALSE(served.decoded().accounts.first().signedIn()); // no sign-in runs in this one

    // The next client is told the grid the last one set and sees what the terminal showed.
    Client second;
    attach(second);
    // The text appears once here although the first client got it twice: the replay after a new
    // size goes to a client and does not become part of the terminal.
    ASSERT_TRUE(waitUntil([&] { return second.shown == "hola\r\ndesde a1\r\n$ lsx\b \b\r\n$ "; }));
    EXPECT_EQ(second.texts, QStringList{R"({"cols":100,"rows":30})"});

    // A sign-in's terminal: Return there ends the sign-in.
    const std::optional<QString> session = runTask(api::signIn(served.runner.endpoint(), "c1"));
    // Fatal, because the session's name is what opens the terminal below.
    ASSERT_TRUE(session);
    Client signIn;
    attach(signIn, *session);
    ASSERT_TRUE(waitUntil([&] { return signIn.shown.endsWith("$ "); }));
    EXPECT_TRUE(signIn.shown.contains("«Trabajo»: pulsa Intro para entrar.")) << signIn.shown.toStdString();
    signIn.socket.socket->sendBinaryMessage("\r");
    // The sign-in ends some time after the key is sent, so the state is asked for again until the
    // account is signed in.
    ASSERT_TRUE(waitUntil([&] { return served.decoded().accounts.first().signedIn(); }));
    EXPECT_FALSE(served.decoded().accounts.first().loginSession);
}

TEST(StateRunner, OpensAnAgentsPageWithTheTokenOnly)
{
    Served served;
    QNetworkAccessManager network;
    // The jar keeps what the login sets. The last request below carries no token and still gets
    // the page, so all requests have to go through this one manager.
    network.setCookieJar(new QNetworkCookieJar(&network));
    auto get = [&network](const QUrl &address) {
        std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(address)));
        EXPECT_TRUE(waitUntil([&reply] { return reply->isFinished(); }));
        // Status and body are both taken out here, since the reply is deleted when the lambda
        // returns.
        return std::pair(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll());
    };
    const QUrl page = served.runner.base().resolved(QUrl(QStringLiteral("/?embed=a1")));

    // Asked before the login, while the jar is still empty, so the page has to be refused.
    EXPECT_EQ(get(page).first, 401);
    QUrl login = served.runner.endpoint().address(QStringLiteral("login"));
    login.setQuery(QUrlQuery{{"token", served.runner.token()}, {"next", "/?embed=a1"}});
    // The answer to the login is already the page that "next" names, so its body can be checked at
    // once.
    const auto [status, body] = get(login);
    EXPECT_EQ(status, 200);
    EXPECT_TRUE(body.contains("<title>Pagos</title>"));
    EXPECT_TRUE(body.contains("desde a1")); // what its terminal shows
    EXPECT_TRUE(body.contains("messageHandlers.corvane.postMessage"));

    // Later, what was typed since, without the terminal's control characters.
    served.served->state().writeTerminal("a1", "npm test\r\n\x1b[32mok\x1b[0m");
    const QByteArray later = get(page).second;
    // The colour codes around "ok" are gone and "\r\n" has become "\n". The "<" right after "ok"
    // shows that nothing of the closing code is left before the next tag.
    EXPECT_TRUE(later.contains("$ npm test\nok<")) << later.toStdString();
}

TEST(StateRunner, LogsEveryRequestWithItsBody)
{
    Served served;
    runTask(api::rename(served.runner.endpoint(), "a1", "Cobros"));
    // The length is given because the data holds a zero byte: without it the text would end after
    // "\x89PNG", at 4 bytes instead of 6.
    runTask(api::uploadLogo(served.runner.endpoint(), "p1", QByteArray("\x89PNG\0\1", 6)));
    failureOf(api::deleteAgent(served.runner.endpoint(), "a2"));
    failureOf(api::restart(served.runner.endpoint(), "a2"));

    QFile log(served.log);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString lines = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(lines.contains(QStringLiteral(R"(PATCH /api/agents/a1 {"name":"Cobros"})"))) << lines.toStdString();
    // Data that is not JSON is logged by its size and type, which keeps the log readable as text.
    EXPECT_TRUE(lines.contains(QStringLiteral("PUT /api/projects/p1/logo <6 bytes, image/png>")))
        << lines.toStdString();
}

TEST(StateRunner, ATestReadsItsFramesAndDropsItsStreams)
{
    Served served;
    const test::RunnerControl control(served.runner.endpoint());
    runTask(api::place(served.runner.endpoint(), "a1", QRectF(24, 48, 600, 400)));
    const std::optional<QHash<QString, QRectF>> frames = control.frames();
    ASSERT_TRUE(frames);
    // One frame comes from the request and one from the file: a1 is where it was just placed, a2
    // where the file puts it.
    EXPECT_EQ(frames->value("a1"), QRectF(24, 48, 600, 400));
    EXPECT_EQ(frames->value("a2"), QRectF(600, 0, 560, 380));

    RunnerSocket events = served.runner.endpoint().socket(QStringLiteral("ws/events"));
    bool closed = false;
    // Connected before the drop, so the flag cannot miss the moment the channel closes.
    QObject::connect(events.socket.get(), &QWebSocket::disconnected, [&closed] { closed = true; });
    events.open();
    ASSERT_TRUE(waitUntil([&] { return control.streams() == 1; }));

    // Dropped, and refused for a while: a channel opened meanwhile fails, one opened later holds.
    control.dropStreams(std::chrono::milliseconds(400));
    EXPECT_TRUE(waitUntil([&] { return closed; }));
    RunnerSocket refused = served.runner.endpoint().socket(QStringLiteral("ws/events"));
    bool failed = false;
    QObject::connect(refused.socket.get(), &QWebSocket::disconnected, [&failed] { failed = true; });
    refused.open();
    EXPECT_TRUE(waitUntil([&] { return failed; }));
    EXPECT_EQ(control.streams(), 0);
    // The refusal has to be over before the next channel opens, or that one would fail too.
    test::runPast(std::chrono::milliseconds(400));
    RunnerSocket again = served.runner.endpoint().socket(QStringLiteral("ws/events"));
    again.open();
    EXPECT_TRUE(waitUntil([&] { return control.streams() == 1; }));

    // None of it is the window's: the request log leaves it out.
    QFile log(served.log);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString lines = QString::fromUtf8(log.readAll());
    EXPECT_FALSE(lines.contains(QStringLiteral("test/"))) << lines.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("PATCH /api/agents/a1"))) << lines.toStdString();
}

// What the runner changes on its own comes from a test through "test/"; the window hears of it
// as of any other change.
TEST(StateRunner, ATestChangesWhatTheRunnerHoldsAsTheRunnerWould)
{
    Served served;
    const test::RunnerControl control(served.runner.endpoint());
    // Only the keys given are changed, and a null takes its key away: "model_label" is gone
    // afterwards, not held as null.
    EXPECT_TRUE(control.change("agents", "a1", QJsonObject{{"name", "Cobros"}, {"model_label", QJsonValue::Null}}));
    EXPECT_EQ(field(served.agent("a1"), "name"), "Cobros");
    EXPECT_FALSE(served.agent("a1").contains("model_label"));
    // An id the runner does not hold gives false, not an exception.
    EXPECT_FALSE(control.change("agents", "a9", QJsonObject{{"name", "Nadie"}}));

    const std::optional<QString> added = control.add("routines", QJsonObject{{"name", "Diaria"}}, "rt");
    ASSERT_TRUE(added);
    // The id is the given prefix and a number: the file has no routines, so the first is "rt1".
    EXPECT_EQ(*added, "rt1");
    EXPECT_EQ(control.state().value()["routines"][0]["name"], "Diaria");
    EXPECT_TRUE(control.remove("agents", "a2"));
    EXPECT_TRUE(served.agent("a2").isEmpty());
    // The first removal took a2 away, so the second finds nothing and says so.
    EXPECT_FALSE(control.remove("agents", "a2"));
    EXPECT_NO_THROW(served.decoded());
}

// A runner refuses what names a project or an account it does not hold, as the runner does.
TEST(StateRunner, RefusesToCreateInAProjectItDoesNotHold)
{
    Served served;
    const Endpoint runner = served.runner.endpoint();
    EXPECT_EQ(failureOf(api::createAgent(runner, QJsonObject{{"kind", "shell"}, {"project_id", "p9"}})),
              "No existe ese proyecto.");
    // The project exists this time, so the refusal can only be for the account.
    EXPECT_EQ(failureOf(api::createAgent(runner,
                                         QJsonObject{{"kind", "claude"}, {"project_id", "p1"}, {"account_id", "c9"}})),
              "No existe esa cuenta.");
    EXPECT_EQ(failureOf(api::saveRoutine(runner, std::nullopt,
                                         QJsonObject{{"name", "Diaria"}, {"project_id", "p9"}, {"prompt", "x"}})),
              "No existe ese proyecto.");
    // Still the file's two agents: a refused request leaves nothing half made.
    EXPECT_EQ(served.snapshot()["agents"].toArray().size(), 2);
}

// A route the faults make slow answers what it would, late: the change is made at once.
TEST(StateRunner, AnswersLateWhereTheFaultsSaySo)
{
    Served served;
    const test::RunnerControl control(served.runner.endpoint());
    // This fault has a delay but neither "status" nor "drop", so the request still succeeds.
    control.setFaults(QJsonArray{QJsonObject{{"method", "PATCH"}, {"path", "api/agents/a1"}, {"delay_ms", 600}}});
    QElapsedTimer clock;
    clock.start();
    runTask(api::rename(served.runner.endpoint(), "a1", "Cobros"));
    // The reply is what is held back, so the caller waits at least the full delay.
    EXPECT_GE(clock.elapsed(), 600);
    EXPECT_EQ(field(served.agent("a1"), "name"), "Cobros");
    // Other routes answer at once, and the faults can be lifted.
    runTask(api::stop(served.runner.endpoint(), "a1"));
    control.setFaults({});
    // Started again so that the time of the requests before is not counted.
    clock.restart();
    runTask(api::rename(served.runner.endpoint(), "a1", "Pagos"));
    EXPECT_LT(clock.elapsed(), 600);
}

// Under each edit the log tells what the runner held of what it changes, and a test reads the
// log back: what a control sent, over what, and how it was answered.
TEST(StateRunner, LogsWhatAnEditChangesAndReadsItBack)
{
    Served served;
    const Endpoint runner = served.runner.endpoint();
    runTask(api::rename(runner, "a1", "Cobros"));
    // a1 has no "role" in the file, so this is an edit of a key the runner does not hold yet.
    runTask(runner.call("PATCH", "api/agents/a1", Body{{"role", "revisor"}}));
    failureOf(api::rename(runner, "a9", "Nadie"));
    runTask(api::removeProject(runner, "p1"));

    QFile log(served.log);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QList<test::LoggedRequest> read = test::RequestLog::read(QString::fromUtf8(log.readAll()));
    // One entry for each of the four requests above, in the order they were sent. Fatal, because
    // the checks below index into the list.
    ASSERT_EQ(read.size(), 4);
    EXPECT_EQ(read[0].method, "PATCH");
    EXPECT_EQ(read[0].path, "api/agents/a1");
    EXPECT_EQ(read[0].body, QJsonObject({{"name", "Cobros"}}));
    // Only the keys that the edit names are kept, with the values from before it: the body says
    // "Cobros", held says "Pagos".
    EXPECT_EQ(read[0].held, QJsonObject({{"name", "Pagos"}}));
    EXPECT_FALSE(read[0].failed);
    // A key the agent did not have is held as null, which tells it apart from an edit with no
    // agent behind it.
    EXPECT_EQ(read[1].held, QJsonObject({{"role", QJsonValue::Null}}));
    // There is no agent a9, so nothing was held at all. The entry has the status and the reply's
    // body as it was sent.
    EXPECT_FALSE(read[2].held);
    EXPECT_EQ(read[2].failed, 404);
    EXPECT_EQ(read[2].failure, R"({"error":"No existe ese agente."})");
    // A project removed takes its agents with it.
    EXPECT_EQ(read[3].held, QJsonObject({{"agents", QJsonArray{"a1", "a2"}}}));
}
