/*
 * Follows past conversations from the runner's JSON to what the user sees: they are decoded,
 * loaded into a PastSessionList, filtered by shownSessions and split by dayGroups, and one can
 * become the body of a resume request. The loading tests talk to local servers, FakeRunner for
 * replies set beforehand and HeldRunner for one released by hand. Each load checked here leaves
 * either sessions or problem set, with the other one empty. The filter and day rules are plain
 * functions, checked with tables of cases.
 */
#include "store/PastSession.h"
#include "link/DecodeError.h"
#include "link/RunnerError.h"
#include "store/PastSessionList.h"
#include "support/FakeRunner.h"
#include "support/RunTask.h"
#include "support/Wait.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace corvane {
namespace {

using test::FakeReply;
using test::FakeRunner;
using test::runTask;
using test::waitUntil;

// Builds a conversation without source, account_id and agent_id; a test inserts those it needs, so
// their absence is covered as well.
QJsonObject wire(const QString &id, const QString &title = QStringLiteral("Arreglar"), double updatedAt = 100,
                 const QString &kind = QStringLiteral("claude"))
{
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("title"), title},
                       {QStringLiteral("updated_at"), updatedAt},
                       {QStringLiteral("prompts"), 3},
                       {QStringLiteral("project_id"), QStringLiteral("p1")},
                       {QStringLiteral("kind"), kind}};
}

QByteArray listOf(const QJsonArray &sessions)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("sessions"), sessions}}).toJson();
}

// Skips the JSON for tests of the rules alone. updatedAt keeps its default, so a test that groups
// by day has to set it.
PastSession session(QString id, QString title = {}, QString project = QStringLiteral("p1"),
                    Agent::Kind kind = Agent::Kind::claude, std::optional<QString> agent = std::nullopt)
{
    PastSession made;
    made.id = std::move(id);
    made.title = std::move(title);
    made.projectId = std::move(project);
    made.kind = kind;
    made.agentId = std::move(agent);
    return made;
}

QStringList ids(const QList<PastSession> &sessions)
{
    QStringList list;
    for (const PastSession &s : sessions)
        list << s.id;
    return list;
}

TEST(PastSession, DecodesEveryFieldAndKeepsTheRunnersOrder)
{
    QJsonObject full = wire(QStringLiteral("b"), QStringLiteral("Búsqueda"), 1700000000.5, QStringLiteral("codex"));
    full.insert(QStringLiteral("source"), QStringLiteral("vscode"));
    full.insert(QStringLiteral("account_id"), QStringLiteral("acc"));
    full.insert(QStringLiteral("agent_id"), QStringLiteral("ag"));
    QJsonObject bare = wire(QStringLiteral("a"));
    // An explicit null must decode like an absent field: as no agent.
    bare.insert(QStringLiteral("agent_id"), QJsonValue::Null);

    // "b" comes first in the answer and has to stay first, so sorting by id while decoding would
    // fail here.
    const QList<PastSession> decoded = decodePastSessions(listOf({full, bare}));
    ASSERT_EQ(decoded.size(), 2);
    const PastSession &first = decoded[0];
    EXPECT_EQ(first.id, u"b");
    EXPECT_EQ(first.title, u"Búsqueda");
    EXPECT_DOUBLE_EQ(first.updatedAt, 1700000000.5);
    EXPECT_EQ(first.prompts, 3);
    EXPECT_EQ(first.source, u"vscode");
    EXPECT_EQ(first.projectId, u"p1");
    EXPECT_EQ(first.kind, Agent::Kind::codex);
    EXPECT_EQ(first.accountId, u"acc");
    EXPECT_EQ(first.agentId, u"ag");
    EXPECT_EQ(decoded[1].id, u"a");
    EXPECT_FALSE(decoded[1].source || decoded[1].accountId || decoded[1].agentId);
}

TEST(PastSession, OneBadConversationFailsTheWholeList)
{
    QJsonObject noTitle = wire(QStringLiteral("x"));
    noTitle.remove(QStringLiteral("title"));
    QJsonObject textPrompts = wire(QStringLiteral("x"));
    textPrompts.insert(QStringLiteral("prompts"), QStringLiteral("3"));
    // In order: an unknown kind, no title, text where a number belongs, no sessions key, an array
    // at the top, and JSON cut short. The first two put a good conversation ahead of the bad one,
    // so returning what was read until then would not pass.
    const QList<QByteArray> bad{
        listOf(
            {wire(QStringLiteral("a")), wire(QStringLiteral("x"), QStringLiteral("t"), 1, QStringLiteral("gemini"))}),
        listOf({wire(QStringLiteral("a")), noTitle}),
        listOf({textPrompts}),
        QByteArrayLiteral("{}"),
        QByteArrayLiteral("[]"),
        QByteArrayLiteral("{\"sessions\": [ {"),
    };
    for (const QByteArray &json : bad)
        EXPECT_THROW(decodePastSessions(json), DecodeError) << json.constData();
}

TEST(PastSession, OriginNamesOnlyTheKnownSources)
{
    // Matching heeds case, so "VSCode" names nothing. "vscode" is found further inside the text,
    // as in "desktop-vscode", while "sdk" in "my-sdk" does not count though "sdk-py" does.
    const std::vector<std::pair<std::optional<QString>, std::optional<QString>>> cases{
        {QStringLiteral("vscode-insiders"), QStringLiteral("VS Code")},
        {QStringLiteral("jetbrains"), QStringLiteral("JetBrains")},
        {QStringLiteral("claude-desktop"), QStringLiteral("App de Claude")},
        {QStringLiteral("sdk-py"), QStringLiteral("SDK")},
        {QStringLiteral("desktop-vscode"), QStringLiteral("VS Code")}, // the first test that holds wins
        {QStringLiteral("my-sdk"), std::nullopt},
        {QStringLiteral("VSCode"), std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto &[source, label] : cases) {
        PastSession s;
        s.source = source;
        EXPECT_EQ(s.origin(), label) << source.value_or(QStringLiteral("(none)")).toStdString();
    }
}

TEST(PastSession, ResumeBodyCutsTheNameAndLeavesOutAMissingAccount)
{
    // The title has 50 letters, ten more than the name of a resumed agent keeps.
    PastSession s = session(QStringLiteral("s1"), QString(50, u'a'), QStringLiteral("p9"), Agent::Kind::codex);
    QJsonObject body = resumeBody(s, true);
    EXPECT_EQ(body.value(QStringLiteral("name")).toString(), QString(40, u'a'));
    EXPECT_EQ(body.value(QStringLiteral("kind")).toString(), u"codex");
    EXPECT_EQ(body.value(QStringLiteral("session")).toString(), u"s1");
    EXPECT_EQ(body.value(QStringLiteral("project_id")).toString(), u"p9");
    EXPECT_TRUE(body.value(QStringLiteral("auto_name")).toBool());
    EXPECT_TRUE(body.value(QStringLiteral("keep_branch")).toBool());
    EXPECT_TRUE(body.value(QStringLiteral("worktree")).toBool());
    // Without an account the key is left out altogether rather than sent as null.
    EXPECT_FALSE(body.contains(QStringLiteral("account_id")));

    // Characters are what the user sees: a flag is one, never split in half.
    s.title = QString(39, u'x') + QStringLiteral("🇪🇸🇪🇸");
    s.accountId = QStringLiteral("acc");
    body = resumeBody(s, false);
    // 39 letters and one flag are 40 characters as seen, but 43 UTF-16 units, since a flag takes
    // four. Cutting at 40 units would leave a quarter of a flag.
    EXPECT_EQ(body.value(QStringLiteral("name")).toString(), QString(39, u'x') + QStringLiteral("🇪🇸"));
    EXPECT_EQ(body.value(QStringLiteral("account_id")).toString(), u"acc");
    EXPECT_FALSE(body.value(QStringLiteral("worktree")).toBool());
}

TEST(PastSessionList, ReadsTheListAndTellsWhyItCouldNot)
{
    FakeRunner runner;
    PastSessionList list;
    const QString path = QStringLiteral("api/sessions");
    const QString outdated = QStringLiteral(
        "Tu servidor de Corvane todavía no sabe listar conversaciones. Actualízalo.");

    runner.reply("GET", path, FakeReply::raw(listOf({wire(QStringLiteral("a")), wire(QStringLiteral("b"))}), 200));
    runTask(list.load(runner.endpoint()));
    EXPECT_EQ(ids(list.sessions.peek().value_or(QList<PastSession>{})), (QStringList{"a", "b"}));
    EXPECT_FALSE(list.problem.peek());

    // Only 200 is read: a 201 with a well-formed body is refused just like a 404. The
    // conversations of the load before are dropped too, not left on show beside the problem.
    for (const int status : {201, 404, 500}) {
        runner.reply("GET", path, FakeReply::raw(listOf({}), status));
        runTask(list.load(runner.endpoint()));
        EXPECT_FALSE(list.sessions.peek()) << status;
        EXPECT_EQ(list.problem.peek(), outdated) << status;
    }

    // An empty list is still an answer: sessions holds a list with nothing in it, not nullopt, and
    // the earlier problem is cleared.
    runner.reply("GET", path, FakeReply::raw(listOf({}), 200));
    runTask(list.load(runner.endpoint()));
    ASSERT_TRUE(list.sessions.peek());
    EXPECT_TRUE(list.sessions.peek()->isEmpty());
    EXPECT_FALSE(list.problem.peek());

    // This is valid JSON with status 200, so the text is about the format and not about an
    // outdated server.
    runner.reply("GET", path, FakeReply::raw(QByteArrayLiteral("{\"sessions\": 3}"), 200));
    runTask(list.load(runner.endpoint()));
    EXPECT_FALSE(list.sessions.peek());
    EXPECT_EQ(list.problem.peek(),
              QStringLiteral("No se pudieron leer los datos porque no tienen el formato correcto."));

    // Nobody listening: the transport's own words.
    const Endpoint gone(QUrl(QStringLiteral("http://127.0.0.1:1")), QStringLiteral("t"));
    // The wording comes from the network layer and can differ between platforms, so the check is
    // only that there is some.
    runTask(list.load(gone));
    EXPECT_FALSE(list.sessions.peek());
    EXPECT_TRUE(list.problem.peek() && !list.problem.peek()->isEmpty());
}

// A runner that answers only when the test says so.
class HeldRunner : public QTcpServer {
public:
    HeldRunner()
    {
        // No port is given, so the system picks a free one; endpoint() reads it back through
        // serverPort().
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            // Several connections may be pending when the signal arrives, so they are all taken at
            // once.
            while (QTcpSocket *socket = nextPendingConnection())
                m_waiting << socket;
        });
    }
    Endpoint endpoint() const
    {
        return Endpoint(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(serverPort())), QStringLiteral("t"));
    }
    // Tells that a connection was accepted, which can be before the bytes of its request have
    // arrived.
    bool asked() const { return !m_waiting.isEmpty(); }
    // Sends the same 200 to every connection held. Content-Length counts bytes, which is why the
    // body comes in already encoded. The list is then emptied, so a second call does not write to
    // sockets that have had their answer.
    void answer(const QByteArray &body)
    {
        for (QTcpSocket *socket : std::as_const(m_waiting))
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: "
                          + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        m_waiting.clear();
    }

private:
    // The sockets are children of the server, which deletes them with itself; the list only points
    // at them.
    QList<QTcpSocket *> m_waiting;
};

TEST(PastSessionList, ASlowerOlderAnswerNeverReplacesANewerOne)
{
    HeldRunner slow;
    FakeRunner fast;
    fast.reply("GET", QStringLiteral("api/sessions"), FakeReply::raw(listOf({wire(QStringLiteral("new"))})));
    PastSessionList list;

    // The load starts running at the call and stops where it waits for the network. Waiting for
    // asked() makes sure it is under way before the newer one begins.
    QCoro::Task<> older = list.load(slow.endpoint());
    ASSERT_TRUE(waitUntil([&] { return slow.asked(); }));
    runTask(list.load(fast.endpoint()));
    ASSERT_EQ(ids(list.sessions.peek().value_or(QList<PastSession>{})), QStringList{"new"});

    // The late answer is well formed, so nothing but its age can keep it from being stored.
    slow.answer(listOf({wire(QStringLiteral("old"))}));
    // The older load is run to its end before the check, so a late write would already have
    // happened.
    runTask(std::move(older));
    EXPECT_EQ(ids(list.sessions.peek().value_or(QList<PastSession>{})), QStringList{"new"});
}

TEST(PastSessionRules, ProjectFilterAndSearchDecideWhatIsShown)
{
    Project api;
    api.id = QStringLiteral("p2");
    api.name = QStringLiteral("api-web");
    // Conversation 3 matches "Api" only through its project's name, api-web. Conversation 4
    // belongs to a project that is not in the list passed, so the project's id is searched
    // instead. Only 3 has an agent, which is what the open filter looks for.
    const QList<PastSession> all{
        session(QStringLiteral("1"), QStringLiteral("Mejorar la API")),
        session(QStringLiteral("2"), QStringLiteral("Búsqueda de archivos"), QStringLiteral("p1"), Agent::Kind::codex),
        session(QStringLiteral("3"), QStringLiteral("Otra cosa"), QStringLiteral("p2"), Agent::Kind::claude,
                QStringLiteral("gone-agent")),
        session(QStringLiteral("4"), QStringLiteral("Nada"), QStringLiteral("orphan-Api")),
    };
    struct Case {
        SessionQuery query;
        QStringList shown;
    };
    // The project, the filter and the text must all hold at once: "web" is found only through p2's
    // name, so together with p1 it shows nothing. Case is ignored but accents are not: "BÚSQ"
    // finds "Búsqueda" and "busqueda" does not.
    const std::vector<Case> cases{
        {{}, {"1", "2", "3", "4"}},
        {{std::nullopt, SessionFilter::all, QStringLiteral("  Api\t")}, {"1", "3", "4"}}, // title, project name, id
        {{std::nullopt, SessionFilter::all, QStringLiteral("búsq")}, {"2"}},
        {{std::nullopt, SessionFilter::all, QStringLiteral("BÚSQ")}, {"2"}},
        {{std::nullopt, SessionFilter::all, QStringLiteral("busqueda")}, {}},
        {{std::nullopt, SessionFilter::all, QStringLiteral("\napi")}, {}}, // line breaks are not trimmed
        {{std::nullopt, SessionFilter::all, QStringLiteral("la api")}, {"1"}},
        {{std::nullopt, SessionFilter::open, {}}, {"3"}},
        {{std::nullopt, SessionFilter::claude, {}}, {"1", "3", "4"}},
        {{std::nullopt, SessionFilter::codex, {}}, {"2"}},
        {{QStringLiteral("p2"), SessionFilter::all, {}}, {"3"}},
        {{QStringLiteral("p2"), SessionFilter::codex, {}}, {}},
        {{QStringLiteral("p1"), SessionFilter::all, QStringLiteral("web")}, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ids(shownSessions(all, c.query, {api})), c.shown) << c.query.text.toStdString();
}

TEST(PastSessionRules, DayGroupsAreRunsOfCalendarDays)
{
    const QTimeZone zone("Europe/Madrid");
    // At one minute past midnight, 23:59 of the day before is two minutes ago and still "Ayer":
    // calendar days count, not spans of 24 hours.
    const QDateTime now(QDate(2026, 3, 10), QTime(0, 1), zone);
    // Goes through the date in the zone, so a day with a clock change, which does not last 86400
    // s, is counted properly.
    const auto at = [&](int daysBack, QTime time = QTime(12, 0)) {
        return QDateTime(now.date().addDays(-daysBack), time, zone).toSecsSinceEpoch();
    };
    struct Case {
        double updatedAt;
        QString title;
    };
    // The edges are 6 and 7 days back, then 29 and 30. A time ahead of the clock counts as today,
    // and so does 1e300, which is far beyond what a 64-bit count of seconds holds.
    const std::vector<Case> cases{
        {double(at(1, QTime(23, 59))), QStringLiteral("Ayer")},
        {double(at(0, QTime(0, 0))), QStringLiteral("Hoy")},
        {double(now.toSecsSinceEpoch() + 3600), QStringLiteral("Hoy")},
        {double(at(2)), QStringLiteral("Últimos 7 días")},
        {double(at(6)), QStringLiteral("Últimos 7 días")},
        {double(at(7)), QStringLiteral("Últimos 30 días")},
        {double(at(29)), QStringLiteral("Últimos 30 días")},
        {double(at(30)), QStringLiteral("Antes")},
        {1e300, QStringLiteral("Hoy")},
    };
    for (const Case &c : cases) {
        PastSession s;
        s.updatedAt = c.updatedAt;
        const QList<DayGroup> groups = dayGroups({s}, now);
        ASSERT_EQ(groups.size(), 1);
        EXPECT_EQ(groups[0].title, c.title) << c.updatedAt;
    }

    QList<PastSession> runs{session(QStringLiteral("a")), session(QStringLiteral("b")), session(QStringLiteral("c")),
                            session(QStringLiteral("d"))};
    runs[0].updatedAt = double(at(0));
    runs[1].updatedAt = double(at(0));
    runs[2].updatedAt = double(at(1));
    // "d" is from today but follows one from yesterday. Groups join neighbours only, so it opens a
    // second "Hoy" instead of moving up into the first.
    runs[3].updatedAt = double(at(0));
    const QList<DayGroup> groups = dayGroups(runs, now);
    ASSERT_EQ(groups.size(), 3);
    EXPECT_EQ(groups[0].title, u"Hoy");
    EXPECT_EQ(ids(groups[0].sessions), (QStringList{"a", "b"}));
    EXPECT_EQ(groups[1].title, u"Ayer");
    EXPECT_EQ(groups[2].title, u"Hoy");
    EXPECT_EQ(ids(groups[2].sessions), QStringList{"d"});
}

} // namespace
} // namespace corvane
