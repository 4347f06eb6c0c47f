/*
 * Calls the Store's actions and checks the requests they send, the questions they ask first and
 * what they leave in values such as problem, login and snapshot. Every test runs on ActionsTest,
 * whose FakeRunner records requests and gives the replies set for it, while desktop, canvas and
 * folders take the place of the screen. An action that asks first suspends with a ConfirmRequest
 * in confirming; the test answers it and then waits for the task to end. Requests leave
 * asynchronously, so sent() waits for a number of them and settle() precedes a check that nothing
 * more went out.
 */
#include "StoreFixture.h"
#include "link/Names.h"

#include "link/Guarded.h"
#include "link/LinkScope.h"
#include "platform/Defaults.h"
#include "support/FakeRunner.h"
#include "support/RunTask.h"

#include <QBuffer>
#include <QCoroTask>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

using namespace corvane;
using namespace corvane::test;

namespace {

// Expected bodies are compared as objects, so key order and spacing in the literals do not matter.
// A literal that does not parse gives an empty object, so a slip in one shows up as a failed
// comparison with {}.
QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

Agent withWorktree(Agent agent)
{
    agent.worktree = Agent::Worktree{QStringLiteral("/w/copy"), QStringLiteral("feature/x")};
    return agent;
}

// Drops the bool so that deleting a routine fits a table of tasks without a result. The task is
// taken by value and lives in this coroutine's frame until it has ended.
QCoro::Task<> ignoreAnswer(QCoro::Task<bool> asking)
{
    co_await std::move(asking);
}

// The id has a slash so that paths show whether it is escaped: r/1 has to travel as r%2F1. The
// schedule leaves its other fields unset, which lets tests see that those are not sent.
Routine routine(bool enabled)
{
    Routine value;
    value.id = QStringLiteral("r/1");
    value.name = QStringLiteral("Limpieza");
    value.projectId = QStringLiteral("p1");
    value.agentKind = Agent::Kind::codex;
    value.prompt = QStringLiteral("limpia");
    value.schedule.kind = QStringLiteral("daily");
    value.schedule.time = QStringLiteral("09:00");
    value.schedule.days = QList<qint64>{1, 2};
    value.into = QStringLiteral("new");
    value.enabled = enabled;
    return value;
}

} // namespace

class ActionsTest : public StoreTest {
protected:
    ActionsTest()
    {
        connectTo(runner);
        holdSubjects();
    }

    // What the questions below are about, as the runner holds it: a question closes unanswered
    // once its subject is no longer there.
    void holdSubjects()
    {
        // A test that asks about any other id has to apply a snapshot holding it, or its question
        // closes before it can be answered. Agent a2 is archived, a1 and s1 are not, and the one
        // routine is enabled.
        Snapshot snapshot = snapshotOf(
            {agent(QStringLiteral("a1"), Status::ready), agent(QStringLiteral("s1"), Status::working)});
        Agent archived = agent(QStringLiteral("a2"), Status::exited);
        archived.archived = true;
        snapshot.agents << archived;
        snapshot.routines = QList<Routine>{routine(true)};
        Account account;
        account.id = QStringLiteral("acc");
        account.label = QStringLiteral("Casa");
        snapshot.accounts = {account};
        store->apply(snapshot);
    }

    void connectTo(const FakeRunner &target)
    {
        // Having an endpoint does not make the connection ready, so the two are set together.
        // Tests also call this with a second runner to move the store to another connection.
        store->setEndpoint(target.endpoint());
        store->setPhase(Phase::ready());
    }

    // The requests the fake runner got, once `count` arrived.
    QList<RecordedRequest> sent(int count)
    {
        // Returns everything recorded, which may be more than count. A test that needs an exact
        // number has to check the size as well, after settle() if a late request could still come.
        EXPECT_TRUE(waitUntil([&] { return runner.requests().size() >= count; }));
        return runner.requests();
    }

    // Lets queued work run and every request sent be answered and handled, for checking that
    // nothing (more) was sent and what an answer left.
    void settle() { EXPECT_TRUE(runner.waitForAnswers()); }

    // GoogleTest builds a new fixture for each test, so replies set and requests recorded here do
    // not carry over from one test to the next.
    FakeRunner runner;
};

TEST_F(ActionsTest, EachActionIsOneRequest)
{
    // The slash and the space show that an id is escaped as a single path segment: "a/1" becomes
    // a%2F1 and "p 1" becomes p%201.
    const Agent a = agent(QStringLiteral("a/1"), Status::ready);
    const Project p = project(QStringLiteral("p 1"));
    Account account;
    account.id = QStringLiteral("acc");
    struct Case {
        const char *name;
        std::function<void()> act;
        QByteArray method;
        const char *path;
        const char *body; // nullptr: no body and no Content-Type
    };
    // Arguments given as nullopt leave their key out of the body instead of sending null, as the
    // bare answer and git without a folder show. An empty string is a value and is sent: the
    // automatic colour goes as "color":"" while the other two arguments of setLook are absent.
    // Pausing a routine sends all of it, with only enabled turned round.
    const QList<Case> cases = {
        {"order", [&] { store->order(a.id, QStringLiteral("hola")); }, "POST", "api/agents/a%2F1/order",
         R"({"text":"hola"})"},
        {"stop", [&] { store->stop(a); }, "POST", "api/agents/a%2F1/stop", nullptr},
        {"resume", [&] { store->resume(a); }, "POST", "api/agents/a%2F1/restart", nullptr},
        {"interrupt", [&] { store->interrupt(a); }, "POST", "api/agents/a%2F1/interrupt", nullptr},
        {"model", [&] { store->setModel(a, QStringLiteral("opus")); }, "POST", "api/agents/a%2F1/model",
         R"({"value":"opus"})"},
        {"effort", [&] { store->setEffort(a, QStringLiteral("high")); }, "POST", "api/agents/a%2F1/effort",
         R"({"value":"high"})"},
        {"mode", [&] { store->setMode(a, QStringLiteral("plan")); }, "POST", "api/agents/a%2F1/mode",
         R"({"value":"plan"})"},
        {"account", [&] { store->switchAccount(a, account); }, "POST", "api/agents/a%2F1/account",
         R"({"account_id":"acc"})"},
        {"answer, bare",
         [&] { store->answer(a.id, QStringLiteral("q1"), QStringLiteral("allow"), std::nullopt, std::nullopt); },
         "POST", "api/agents/a%2F1/permission", R"({"id":"q1","decision":"allow"})"},
        {"answer, full",
         [&] {
             // The chosen answers travel as an object keyed by the text of each question, accents
             // and question marks included.
             store->answer(a.id, QStringLiteral("q1"), QStringLiteral("deny"),
                           QHash<QString, QString>{{QStringLiteral("¿Cuál?"), QStringLiteral("La dos")}},
                           QStringLiteral("otra vez"));
         },
         "POST", "api/agents/a%2F1/permission",
         R"({"id":"q1","decision":"deny","answers":{"¿Cuál?":"La dos"},"message":"otra vez"})"},
        {"profile, role only", [&] { store->setProfile(a, QStringLiteral("revisor"), std::nullopt); }, "PATCH",
         "api/agents/a%2F1", R"({"role":"revisor"})"},
        {"place", [&] { store->place(a.id, QRectF(120, -40, 640, 400)); }, "PATCH", "api/agents/a%2F1",
         R"({"x":120,"y":-40,"w":640,"h":400})"},
        {"rename", [&] { store->rename(a, QStringLiteral("Ana")); }, "PATCH", "api/agents/a%2F1", R"({"name":"Ana"})"},
        {"colour", [&] { store->setColor(a, QStringLiteral("#ff0000")); }, "PATCH", "api/agents/a%2F1",
         R"({"color":"#ff0000"})"},
        {"auto name", [&] { store->autoName(a); }, "PATCH", "api/agents/a%2F1", R"({"auto_name":true})"},
        {"archive", [&] { store->archive(a, true); }, "PATCH", "api/agents/a%2F1", R"({"archived":true})"},
        {"add project", [&] { store->addProject(QStringLiteral("/src/x")); }, "POST", "api/projects",
         R"({"path":"/src/x"})"},
        {"browser", [&] { store->setBrowser(p, QStringLiteral("on")); }, "PATCH", "api/projects/p%201",
         R"({"browser":"on"})"},
        {"automatic colour", [&] { store->setLook(p, std::nullopt, QString(), std::nullopt); }, "PATCH",
         "api/projects/p%201", R"({"color":""})"},
        {"remove picture", [&] { store->removeImage(p); }, "DELETE", "api/projects/p%201/logo", nullptr},
        {"git without folder", [&] { store->git(QStringLiteral("pull"), p, std::nullopt); }, "POST",
         "api/projects/p%201/git", R"({"action":"pull"})"},
        {"git in a folder", [&] { store->git(QStringLiteral("push"), p, QStringLiteral("web")); }, "POST",
         "api/projects/p%201/git", R"({"folder":"web","action":"push"})"},
        {"recheck", [&] { store->recheckTools(); }, "POST", "api/recheck", nullptr},
        {"run routine", [&] { store->runRoutine(routine(true)); }, "POST", "api/routines/r%2F1/run", nullptr},
        {"pause routine", [&] { store->toggleRoutine(routine(true)); }, "PUT", "api/routines/r%2F1",
         R"({"name":"Limpieza","project_id":"p1","agent_kind":"codex","prompt":"limpia",
             "schedule":{"kind":"daily","time":"09:00","days":[1,2]},"into":"new","enabled":false})"},
        {"add account", [&] { store->addAccount(QStringLiteral("Casa"), Account::Provider::codex); }, "POST",
         "api/accounts", R"({"label":"Casa","provider":"codex"})"},
        {"refresh account", [&] { store->refresh(account); }, "POST", "api/accounts/acc/refresh", nullptr},
        {"auto switch", [&] { store->setAutoSwitch(false); }, "PUT", "api/settings/accounts",
         R"({"auto_switch":false})"},
        {"stop at limit", [&] { store->setStopAtLimit(true); }, "PUT", "api/settings/accounts",
         R"({"stop_at_limit":true})"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The action before it has had its reply: an answer on its way is not sent again.
        settle();
        // Clearing comes after settle(), so no request of the row before can arrive late and be
        // counted for this one.
        runner.clearRequests();
        c.act();
        const QList<RecordedRequest> requests = sent(1);
        // sent(1) also returns when more than one arrived, so the exact number is checked apart.
        ASSERT_EQ(requests.size(), 1);
        EXPECT_EQ(requests[0].method, c.method);
        EXPECT_EQ(requests[0].path, QString::fromLatin1(c.path));
        if (c.body) {
            EXPECT_EQ(requests[0].json(), json(c.body));
            EXPECT_EQ(requests[0].header("Content-Type"), QByteArray("application/json"));
        } else {
            // An action without data sends neither an empty object nor a Content-Type.
            EXPECT_TRUE(requests[0].body.isEmpty());
            EXPECT_FALSE(requests[0].hasHeader("Content-Type"));
        }
    }
}

// A request still on its way is not sent again, wherever the second press comes from (the inbox
// and the peek, a notice, the accounts panel, the welcome sheet, the palette): while the runner
// has not answered, the same answer, sign-in, order, restart, run or launch sends nothing. What
// differs (another question, another account) goes at once.
TEST_F(ActionsTest, ARequestOnItsWayIsNotSentAgain)
{
    Account account;
    account.id = QStringLiteral("acc");
    Account other;
    other.id = QStringLiteral("otra");
    const Agent stopped = agent(QStringLiteral("a"), Status::stopped);
    // Both the question and the decision vary, because only the question decides whether an answer
    // counts as the same one.
    const auto answer = [&](const char *question, const char *decision) {
        store->answer(stopped.id, QString::fromLatin1(question), QString::fromLatin1(decision), std::nullopt,
                      std::nullopt);
    };
    const QJsonObject launch{{QStringLiteral("kind"), QStringLiteral("shell")},
                             {QStringLiteral("project_id"), QStringLiteral("p1")}};
    struct Case {
        const char *name;
        std::function<void()> press;
        std::function<void()> another; // the same action on something else, which goes
        std::function<bool()> shown; // what the views read of it while it is on its way
    };
    // Pressing "allow" and then "deny" on q1 sends just the first, and the views go on reading
    // "allow" until the runner replies. An order is told apart by its text: "para" goes out while
    // "sigue" is still on its way. A null entry means that the row has no second subject, or
    // nothing that the views read.
    const Case cases[] = {
        {"an answer",
         [&] {
             answer("q1", "allow");
             answer("q1", "deny");
         },
         [&] { answer("q2", "allow"); },
         [&] { return store->answering(stopped.id, QStringLiteral("q1")) == QStringLiteral("allow"); }},
        {"a sign-in", [&] { store->signIn(account); }, [&] { store->signIn(other); },
         [&] { return store->signingIn(account.id); }},
        {"an order", [&] { store->order(stopped.id, QStringLiteral("sigue")); },
         [&] { store->order(stopped.id, QStringLiteral("para")); }, nullptr},
        {"a restart", [&] { store->resume(stopped); }, nullptr, [&] { return store->restarting(stopped.id); }},
        {"a routine's run", [&] { store->runRoutine(routine(true)); }, nullptr, nullptr},
        {"a launch", [&] { store->create(launch); }, nullptr, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The runner never answers, so every press after the first comes while it is on its way.
        // A runner of its own: the requests it holds open take none of the next case's connections.
        FakeRunner slow;
        slow.setFallback([](const RecordedRequest &) { return FakeReply::hang(); });
        connectTo(slow);
        // For the answer a press is two calls, so three rounds make six calls that may give only
        // one request.
        for (int press = 0; press < 3; ++press)
            c.press();
        const qsizetype expected = c.another ? 2 : 1;
        if (c.another)
            c.another();
        ASSERT_TRUE(waitUntil([&] { return slow.requests().size() >= expected; }));
        // A request too many could arrive after the expected ones, so the test goes on for a while
        // before counting. Waiting for answers would not do here, as this runner gives none.
        runPast(std::chrono::milliseconds(200));
        QSet<QByteArray> distinct;
        for (const RecordedRequest &request : slow.requests())
            distinct.insert(request.path.toUtf8() + ' ' + request.body);
        EXPECT_EQ(slow.requests().size(), expected);
        // The number alone would also be right if the first request went twice and the other one
        // never did, so path and body have to differ too.
        EXPECT_EQ(distinct.size(), slow.requests().size());
        EXPECT_TRUE(!c.shown || c.shown());
    }
}

// What is on its way ends with the runner's answer, with a failure, or with its connection: the
// same press then sends again.
TEST_F(ActionsTest, OnceARequestEndedTheSamePressSendsAgain)
{
    runner.reply("POST", QStringLiteral("api/agents/a/permission"),
                 FakeReply::error(409, QStringLiteral("Ya no pregunta eso.")));
    // settle() lets the 409 come back before the next press. Without it the second answer would
    // still find the first on its way and be dropped, and the count would stay at 1.
    for (int press = 1; press <= 2; ++press) {
        store->answer(QStringLiteral("a"), QStringLiteral("q1"), QStringLiteral("allow"), std::nullopt, std::nullopt);
        settle();
        EXPECT_EQ(runner.requests().size(), press);
    }
    EXPECT_EQ(store->problem.peek(), QStringLiteral("Ya no pregunta eso."));
    // With the refusal in, the question no longer has an answer on its way, so the views can offer
    // it again.
    EXPECT_EQ(store->answering(QStringLiteral("a"), QStringLiteral("q1")), std::nullopt);

    // The user leaves the runner while a sign-in waits for it; on the next runner it goes.
    Account account;
    account.id = QStringLiteral("acc");
    FakeRunner slow;
    slow.setFallback([](const RecordedRequest &) { return FakeReply::hang(); });
    // The scope stands for the stay on one runner: ending it ends the requests made through an
    // endpoint taken within it, even when the runner never replies.
    const auto left = std::make_shared<LinkScope>();
    store->setEndpoint(slow.endpoint().within(left));
    store->signIn(account);
    ASSERT_TRUE(waitUntil([&] { return slow.requests().size() == 1; }));
    left->end();
    // The end reaches the store through the event loop, so it is waited for and not checked
    // straight after end().
    EXPECT_TRUE(waitUntil([&] { return !store->signingIn(account.id); }));
    // The two answers sent earlier are dropped from the record, so the first request seen next is
    // the sign-in.
    runner.clearRequests();
    connectTo(runner);
    store->signIn(account);
    EXPECT_EQ(sent(1).first().path, QStringLiteral("api/accounts/acc/login"));
}

// The two account switches take their new place at once; the runner's next snapshot has the last word.
TEST_F(ActionsTest, TheAccountFlagsAreWrittenIntoTheSnapshotBeforeTheRequest)
{
    store->setAutoSwitch(true);
    store->setStopAtLimit(true);
    // No event loop has run since the two calls, so no reply can have come in: these values were
    // written by the store itself.
    EXPECT_EQ(store->snapshot.peek().autoSwitch, true);
    EXPECT_EQ(store->snapshot.peek().stopAtLimit, true);
    EXPECT_EQ(sent(2).size(), 2);
}

TEST_F(ActionsTest, FailuresBecomeTheProblemText)
{
    const Agent a = agent(QStringLiteral("a1"), Status::ready);
    struct Case {
        FakeReply reply;
        const char *problem;
    };
    // The runner's own words are shown when "error" is text. If it is something else, here the
    // number 7, or the body is not JSON, the text is made from the status instead.
    const Case cases[] = {
        {FakeReply::error(409, QStringLiteral("El agente está ocupado.")), "El agente está ocupado."},
        {FakeReply::json(QJsonObject{{QStringLiteral("error"), 7}}, 500), "Corvane respondió 500."},
        {FakeReply::raw("<html>", 502), "Corvane respondió 502."},
    };
    for (const Case &c : cases) {
        // Cleared first, or the wait below would end at once on the text that the row before left.
        store->setProblem(std::nullopt);
        runner.reply("POST", QStringLiteral("api/agents/a1/stop"), c.reply);
        store->stop(a);
        ASSERT_TRUE(waitUntil([&] { return store->problem.peek().has_value(); }));
        EXPECT_EQ(*store->problem.peek(), QString::fromUtf8(c.problem));
    }
}

TEST_F(ActionsTest, ATransportFailureShowsThePlatformText)
{
    std::optional<Endpoint> closed;
    {
        FakeRunner gone;
        // The runner is destroyed at the end of this block, so the endpoint keeps an address where
        // nobody listens any more and the connection fails.
        closed = gone.endpoint();
    }
    store->setEndpoint(closed);
    store->stop(agent(QStringLiteral("a1"), Status::ready));
    ASSERT_TRUE(waitUntil([&] { return store->problem.peek().has_value(); }));
    // The text is the platform's, so its words are not compared.
    EXPECT_FALSE(store->problem.peek()->isEmpty());
}

TEST_F(ActionsTest, WithoutAnEndpointActionsAreDroppedSilently)
{
    store->setEndpoint(std::nullopt);
    store->order(QStringLiteral("a1"), QStringLiteral("hola"));
    // The task has to finish even with nowhere to send to; one that waited for a connection would
    // hang here.
    QCoro::waitFor(store->recheckTools());
    settle();
    EXPECT_TRUE(runner.requests().isEmpty());
    // These actions say nothing, unlike a deletion asked for without a connection, which sets a
    // problem text.
    EXPECT_EQ(store->problem.peek(), std::nullopt);
}

TEST_F(ActionsTest, AnActionGoesToTheRunnerCurrentWhenItWasTaken)
{
    FakeRunner other;
    store->order(QStringLiteral("a1"), QStringLiteral("hola"));
    // The connection changes right after the call, before the event loop has run. The order must
    // keep the endpoint it was given under, since agent a1 on another runner would be a different
    // agent.
    connectTo(other);
    sent(1);
    settle();
    EXPECT_TRUE(other.requests().isEmpty());
}

TEST_F(ActionsTest, ANewConversationIsTheAgentKindsOwnCommand)
{
    struct Case {
        Agent::Kind kind;
        Status status;
        std::optional<QString> order;
    };
    // Only claude and codex have a command for this. A codex at work still gets it, a stopped one
    // does not, and shells and other command-line agents get nothing at all.
    const Case cases[] = {
        {Agent::Kind::claude, Status::ready, QStringLiteral("/clear")},
        {Agent::Kind::codex, Status::working, QStringLiteral("/new")},
        {Agent::Kind::codex, Status::stopped, std::nullopt},
        {Agent::Kind::shell, Status::running, std::nullopt},
        {Agent::Kind::cli, Status::ready, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.kind));
        runner.clearRequests();
        Agent target = agent(QStringLiteral("a1"), c.status);
        target.kind = c.kind;
        store->newConversation(target);
        // Having no request to wait for, this branch lets pending work finish before it checks
        // that the record is empty.
        if (!c.order) {
            settle();
            EXPECT_TRUE(runner.requests().isEmpty());
            continue;
        }
        const QList<RecordedRequest> requests = sent(1);
        ASSERT_EQ(requests.size(), 1);
        EXPECT_EQ(requests[0].path, QStringLiteral("api/agents/a1/order"));
        EXPECT_EQ(requests[0].json().value(QStringLiteral("text")).toString(), *c.order);
    }
}

TEST_F(ActionsTest, ProfileWithNothingToChangeSendsNothing)
{
    // With neither argument given the PATCH would have an empty body, so it is not sent.
    store->setProfile(agent(QStringLiteral("a1"), Status::ready), std::nullopt, std::nullopt);
    settle();
    EXPECT_TRUE(runner.requests().isEmpty());
}

TEST_F(ActionsTest, DeleteConfirmationNamesWhatHappens)
{
    struct Case {
        const char *name;
        Agent agent;
        QStringList facts;
        const char *action;
        bool other;
    };
    Agent working = withWorktree(agent(QStringLiteral("a1"), Status::working));
    Agent shell = agent(QStringLiteral("s1"), Status::working);
    shell.kind = Agent::Kind::shell;
    Agent gone = agent(QStringLiteral("a2"), Status::exited);
    gone.archived = true;
    // Only the first agent is told that its turn is cut short and has "Detener" on its button; a
    // shell also reads as working, yet it has no turn to lose. The archived agent is offered no
    // archiving, neither among the facts nor as the other choice.
    const Case cases[] = {
        {"working with a copy",
         working,
         {"Está trabajando: se detiene a medio turno.",
          "Trabaja en su copia aislada, en la rama feature/x. Si tiene cambios, Corvane conserva la carpeta.",
          "Se cierra su terminal y su tarjeta sale del tablero.", "Para traerlo de vuelta después, mejor archívalo."},
         "Detener y eliminar",
         true},
        {"a working shell",
         shell,
         {"Se cierra su terminal y su tarjeta sale del tablero.", "Para traerlo de vuelta después, mejor archívalo."},
         "Eliminar agente",
         true},
        {"archived", gone, {"Se cierra su terminal y su tarjeta sale del tablero."}, "Eliminar agente", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The call runs as far as the question and suspends there, so confirming is already set
        // when it returns.
        auto deleting = store->deleteAgent(c.agent);
        ASSERT_TRUE(store->confirming.peek().has_value());
        // A copy, so it can still be read and answered whatever happens to confirming in the
        // meantime.
        const ConfirmRequest request = *store->confirming.peek();
        QStringList facts;
        for (const auto &fact : request.facts)
            facts << fact.text;
        EXPECT_EQ(facts, c.facts);
        EXPECT_EQ(request.title, QStringLiteral("¿Eliminar «%1»?").arg(c.agent.name));
        EXPECT_EQ(request.action, QString::fromUtf8(c.action));
        EXPECT_TRUE(request.destructive);
        EXPECT_EQ(request.other.has_value(), c.other);
        // Answering no and waiting for the task closes the question, so the next row starts with
        // none open.
        request.answer(false);
        QCoro::waitFor(std::move(deleting));
    }
    settle();
    EXPECT_TRUE(runner.requests().isEmpty());
}

TEST_F(ActionsTest, ArchivingFromTheDeleteConfirmationDeletesNothing)
{
    auto deleting = store->deleteAgent(agent(QStringLiteral("a1"), Status::ready));
    const ConfirmRequest request = *store->confirming.peek();
    // The other choice does its own work and the question itself then ends with a no. That gives
    // one PATCH to archive and no DELETE.
    request.other->run();
    request.answer(false);
    QCoro::waitFor(std::move(deleting));
    const auto requests = sent(1);
    // sent(1) is content with the PATCH alone, so a DELETE sent after it would only show up once
    // everything has settled.
    settle();
    ASSERT_EQ(runner.requests().size(), 1);
    EXPECT_EQ(requests[0].method, QByteArray("PATCH"));
    EXPECT_EQ(requests[0].json(), json(R"({"archived":true})"));
}

TEST_F(ActionsTest, ADeleteThatKeptChangesSaysWhere)
{
    // The deletion succeeds here: kept_worktree tells where the changes stayed, and the problem
    // text is used to pass that on to the user.
    runner.reply("DELETE", QStringLiteral("api/agents/a1"),
                 FakeReply::json(QJsonObject{{QStringLiteral("kept_worktree"), QStringLiteral("/w/copy")}}));
    auto deleting = store->deleteAgent(agent(QStringLiteral("a1"), Status::ready));
    store->confirming.peek()->answer(true);
    QCoro::waitFor(std::move(deleting));
    EXPECT_EQ(store->problem.peek(), QStringLiteral("Conservé los cambios de a1 en /w/copy."));
}

// Asked to delete while no connection is ready, the window says the deletion was not made rather
// than ask a question whose yes could not be sent.
TEST_F(ActionsTest, ADeleteThatCannotBeSentSaysSo)
{
    store->setEndpoint(std::nullopt);
    store->setPhase(Phase::reconnecting());
    // A yes stands ready, so if the question were asked after all it would be answered and leave
    // its mark in alerts.
    desktop->alertAnswer = true;
    QCoro::waitFor(store->deleteAgent(agent(QStringLiteral("a1"), Status::ready)));
    EXPECT_TRUE(desktop->alerts.empty());
    EXPECT_EQ(store->problem.peek(), QStringLiteral("No se eliminó «a1»: no hay conexión."));

    // The text about the agent is cleared so that the next check can only see the one about the
    // routine.
    store->setProblem(std::nullopt);
    EXPECT_FALSE(QCoro::waitFor(store->deleteRoutine(routine(false))));
    EXPECT_EQ(store->problem.peek(), "No se eliminó la tarea «" + Names::inLine("Limpieza") + "»: no hay conexión.");
}

// A question about something the runner takes away, or asked on a connection the user left,
// closes unanswered: a yes given meanwhile sends nothing, and the deletion does not look done.
// What the question offers besides acts on the thing as the runner holds it then.
TEST_F(ActionsTest, AQuestionWhoseSubjectGoesSendsNothingAndItsOtherChoiceTakesWhatIsThere)
{
    // As the runner sends it: the board keeps its archived agents apart.
    Snapshot first = store->snapshot.peek();
    first.agents << store->archived.peek();
    // The lists share no ids, so removing from all three takes out just the one meant. For p1
    // nothing is removed: an agent arrives instead, and that is enough to end the question about
    // removing the project. The routines must be set in first, since they are reached through an
    // optional.
    const auto without = [&](const QString &id) {
        Snapshot next = first;
        next.agents.removeIf([&](const Agent &each) { return each.id == id; });
        next.routines->removeIf([&](const Routine &each) { return each.id == id; });
        next.accounts.removeIf([&](const Account &each) { return each.id == id; });
        Agent arrived = agent(QStringLiteral("n1"), Status::starting);
        if (id == u"p1")
            next.agents << arrived; // a project goes only while it has no agent
        return next;
    };
    // Removing a project can only be asked about while it has no agents, so that row starts from a
    // snapshot without them.
    Snapshot emptyProject = first;
    emptyProject.agents.clear();
    // The questions are asked with values the test keeps, not with what the store holds, so they
    // can still be put after the subject has left the store, as the alert pass needs.
    const struct {
        const char *name;
        Snapshot before;
        std::function<QCoro::Task<>()> ask;
        QString gone;
    } cases[] = {
        {"deleting an agent", first, [&] { return store->deleteAgent(*first.findAgent("a1")); }, "a1"},
        {"deleting an archived agent", first, [&] { return store->deleteAgent(*findById(first.agents, "a2")); }, "a2"},
        {"deleting a routine", first, [&] { return ignoreAnswer(store->deleteRoutine(routine(true))); }, "r/1"},
        {"removing an account", first, [&] { return store->removeAccount(first.accounts.first()); }, "acc"},
        {"removing a project", emptyProject, [&] { return store->removeProject(first.projects.first()); }, "p1"},
        {"renaming", first, [&] { return store->askRename(*first.findAgent("a1")); }, "a1"},
    };
    desktop->typedName = QStringLiteral("Nombre nuevo");
    for (const auto &each : cases) {
        // A sheet stays open while snapshots arrive, so there the subject goes between the
        // question and the yes. An alert gives its answer at once, which leaves no moment in
        // between, so the subject goes beforehand.
        for (const bool sheet : {true, false}) {
            const bool prompt = QString::fromUtf8(each.name) == u"renaming"; // a prompt, never a sheet
            if (sheet && prompt)
                continue;
            SCOPED_TRACE(std::string(each.name) + (sheet ? " in a sheet" : " in an alert"));
            desktop->sheet = sheet;
            desktop->alertAnswer = true;
            store->apply(each.before);
            // The alert answers at once: the subject goes before the question is asked there.
            if (!sheet)
                store->apply(without(each.gone));
            auto asking = each.ask();
            if (sheet) {
                ASSERT_TRUE(store->confirming.peek());
                const ConfirmRequest shown = *store->confirming.peek();
                ASSERT_TRUE(shown.holds);
                // Checked before the subject goes as well, since a holds() that is always false
                // would otherwise pass.
                EXPECT_TRUE(shown.holds());
                store->apply(without(each.gone));
                EXPECT_FALSE(shown.holds()) << "the question stays open on what went";
                // The yes arrives although the question no longer stands, as when the user clicks
                // just as the snapshot comes in. The task must end without sending anything.
                shown.answer(true);
            }
            QCoro::waitFor(std::move(asking));
            settle();
            EXPECT_TRUE(runner.requests().isEmpty()) << runner.requests().first().path.toStdString();
            // Cleared even though it should be empty, so that a failure in one case is not
            // reported again by the next.
            runner.clearRequests();
        }
    }

    // Another connection in use: the question asked on the first one no longer stands.
    desktop->sheet = true;
    store->apply(first);
    auto deleting = store->deleteRoutine(routine(true));
    const ConfirmRequest shown = *store->confirming.peek();
    FakeRunner other;
    connectTo(other);
    // The other connection holds a routine with the same id, so the question can only have closed
    // because the connection changed, not because its subject is gone.
    store->apply(first);
    EXPECT_FALSE(shown.holds());
    shown.answer(true);
    // The result is false despite the yes, so a caller does not take the routine for deleted.
    EXPECT_FALSE(QCoro::waitFor(std::move(deleting)));
    settle();
    EXPECT_TRUE(other.requests().isEmpty());
    EXPECT_TRUE(runner.requests().isEmpty());
    // Back to the first runner with the full snapshot, which the last part needs for its routine
    // to be there.
    connectTo(runner);
    store->apply(first);

    // "Pausar" pauses the routine as the runner holds it when chosen: its new name and schedule stay.
    auto asking = store->deleteRoutine(routine(true));
    const ConfirmRequest pausing = *store->confirming.peek();
    // The name and the days change while the question is open; the routine passed to deleteRoutine
    // still has the old ones.
    Snapshot renamed = first;
    (*renamed.routines)[0].name = QStringLiteral("Limpieza de los lunes");
    (*renamed.routines)[0].schedule.days = QList<qint64>{1};
    store->apply(renamed);
    pausing.other->run();
    pausing.answer(false);
    QCoro::waitFor(std::move(asking));
    const QJsonObject body = sent(1)[0].json();
    EXPECT_EQ(body.value("name").toString(), "Limpieza de los lunes");
    EXPECT_EQ(body.value("schedule").toObject().value("days").toArray(), QJsonArray{1});
    // The default is true, so a body without the field fails too.
    EXPECT_FALSE(body.value("enabled").toBool(true));
}

TEST_F(ActionsTest, SkippingPermissionsAsksUnlessAlreadySkipped)
{
    Agent bypassing = agent(QStringLiteral("a1"), Status::ready);
    bypassing.permissionMode = QStringLiteral("bypassPermissions");
    // There is nothing to turn on, so the task ends without a question. Had it asked, this wait
    // would have no answer to end it.
    QCoro::waitFor(store->skipPermissions(bypassing));
    EXPECT_FALSE(store->confirming.peek().has_value());

    auto skipping = store->skipPermissions(agent(QStringLiteral("a1"), Status::ready));
    EXPECT_EQ(store->confirming.peek()->action, QStringLiteral("Omitir permisos"));
    store->confirming.peek()->answer(true);
    QCoro::waitFor(std::move(skipping));
    EXPECT_EQ(sent(1)[0].json(), json(R"({"value":"bypassPermissions"})"));
}

TEST_F(ActionsTest, ActionsThatResumeAfterTheStoreWentAwayDoNothing)
{
    // Confirmed once the Store is gone: nothing is sent.
    auto skipping = store->skipPermissions(agent(QStringLiteral("a1"), Status::ready));
    // Copied before the store goes, because confirming goes with it.
    const ConfirmRequest shown = *store->confirming.peek();
    store.reset();
    shown.answer(true);
    // The coroutine outlives the store it was called on. When the answer resumes it, it throws
    // OwnerGone instead of going on with an object that no longer exists.
    EXPECT_THROW(runTask(std::move(skipping)), OwnerGone);
    EXPECT_TRUE(runner.requests().isEmpty());

    // The runner answers once the Store is gone: its compare page is not opened.
    QTcpServer late;
    // A bare TCP server lets the test choose the moment of the reply, which here has to come after
    // the store is gone.
    ASSERT_TRUE(late.listen(QHostAddress::LocalHost));
    // The first store was reset above, so a store is made again and given its endpoint, phase and
    // subjects before it can ask about a1.
    restart();
    store->setEndpoint(
        Endpoint(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(late.serverPort())), QStringLiteral("k")));
    store->setPhase(Phase::ready());
    holdSubjects();
    auto publishing = store->publishBranch(withWorktree(agent(QStringLiteral("a1"), Status::ready)));
    store->confirming.peek()->answer(true);
    ASSERT_TRUE(waitUntil([&] { return late.hasPendingConnections(); }));
    QTcpSocket *request = late.nextPendingConnection();
    // Once the request's bytes are in, the store is waiting for the reply, and that is the moment
    // at which it is taken away.
    ASSERT_TRUE(waitUntil([&] { return request->bytesAvailable() > 0; }));
    store.reset();
    const QByteArray reply = R"({"compare_url":"https://git.example/c"})";
    request->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
                   + QByteArray::number(reply.size()) + "\r\n\r\n" + reply);
    // The reply is a good one with an address to open, so only the store's absence keeps the page
    // from opening.
    EXPECT_THROW(runTask(std::move(publishing)), OwnerGone);
    EXPECT_TRUE(desktop->opened.isEmpty());
}

TEST_F(ActionsTest, PublishingOpensOnlyAWebCompareAddress)
{
    // An agent without a worktree has no branch of its own to publish, so nothing is asked.
    QCoro::waitFor(store->publishBranch(agent(QStringLiteral("a1"), Status::ready)));
    EXPECT_FALSE(store->confirming.peek().has_value());

    // Both pushes succeed and only the scheme of the address differs. The javascript one is passed
    // over without being opened, so the list at the end holds a single entry.
    for (const char *address : {"javascript:alert(1)", "https://git.example/compare/x"}) {
        runner.reply("POST", QStringLiteral("api/agents/a1/push"),
                     FakeReply::json(QJsonObject{{QStringLiteral("compare_url"), QString::fromLatin1(address)}}));
        auto publishing = store->publishBranch(withWorktree(agent(QStringLiteral("a1"), Status::ready)));
        EXPECT_EQ(store->confirming.peek()->title, QStringLiteral("¿Subir feature/x?"));
        store->confirming.peek()->answer(true);
        QCoro::waitFor(std::move(publishing));
    }
    EXPECT_EQ(desktop->opened, QList<QUrl>{QUrl(QStringLiteral("https://git.example/compare/x"))});
}

TEST_F(ActionsTest, CreatingSetsTheCardFrameAndFocusesTheNewAgent)
{
    runner.reply("POST", QStringLiteral("api/agents"),
                 FakeReply::json(QJsonObject{{QStringLiteral("id"), QStringLiteral("n1")}}));
    QCoro::waitFor(store->create(json(R"({"kind":"claude","project_id":"p1","x":5,"w":1})")));
    const auto request = sent(1)[0];
    // The x and w given by the caller are replaced. With no canvas set the frame is 0, 0 with a
    // size of 720 by 456, while kind and project are kept as they came.
    EXPECT_EQ(request.json(), json(R"({"kind":"claude","project_id":"p1","x":0,"y":0,"w":720,"h":456})"));
    EXPECT_EQ(defaults.string(QStringLiteral("lastProject")), QStringLiteral("p1"));
    // The new agent has no card to go to yet, so its id is kept until there is one.
    EXPECT_EQ(store->pendingFocus(), QStringLiteral("n1"));

    // The runner told of the agent before it answered, and the board has not made its card yet.
    store->clearPendingFocus();
    // The store knows n1 from this snapshot but the canvas does not show it. Being known is not
    // enough to fly there, so the focus stays pending.
    store->apply(snapshotOf({agent(QStringLiteral("n1"), Status::starting)}));
    store->setCanvas(&canvas, &canvas);
    QCoro::waitFor(store->create(json(R"({"kind":"shell"})")));
    // With a canvas set, position and size are no longer the fixed ones used without it.
    EXPECT_EQ(sent(2)[1].json(), json(R"({"kind":"shell","x":40,"y":60,"w":640,"h":400})"));
    EXPECT_EQ(store->pendingFocus(), QStringLiteral("n1"));
    EXPECT_FALSE(canvas.calls.contains(QStringLiteral("fly n1 focus")));

    // Its card stands already.
    store->clearPendingFocus();
    // Now the canvas shows n1, so the agent is selected and flown to at once, and nothing is left
    // pending.
    canvas.shown = {QStringLiteral("n1")};
    QCoro::waitFor(store->create(json(R"({"kind":"shell"})")));
    EXPECT_EQ(store->selectedAgentID(), QStringLiteral("n1"));
    EXPECT_EQ(canvas.calls.last(), QStringLiteral("fly n1 focus"));
    EXPECT_FALSE(store->pendingFocus());
}

TEST_F(ActionsTest, ArchivingTheReviewedAgentsCanBeUndone)
{
    QList<Agent> agents;
    for (const char *id : {"r1", "r2", "r3"}) {
        Agent done = agent(QString::fromLatin1(id), Status::ready);
        done.lastMessage = QStringLiteral("Listo.");
        agents.append(done);
    }
    // Each of the next three differs from an agent to be archived in one point: one is a shell,
    // one has no last message and one has a result not seen yet. Any of them archived would upset
    // the count and the paths below.
    Agent shell = agents[0];
    shell.id = QStringLiteral("shell");
    shell.kind = Agent::Kind::shell;
    Agent silent = agent(QStringLiteral("silent"), Status::ready);
    Agent fresh = agents[0];
    fresh.id = QStringLiteral("fresh");
    // Written before restart(), so the store made there finds the unseen result when it starts.
    defaults.setStringList(QStringLiteral("unseenResults"), {QStringLiteral("fresh")});
    restart();
    connectTo(runner);
    store->apply(snapshotOf(agents + QList<Agent>{shell, silent, fresh}));

    store->archiveReviewed(QStringLiteral("p1"));
    const auto archiving = sent(3);
    for (const auto &request : archiving)
        EXPECT_EQ(request.json(), json(R"({"archived":true})"));
    // The three archivings make one entry to undo, not three.
    ASSERT_EQ(desktop->undoNames, QStringList{QStringLiteral("Archivar los revisados")});

    desktop->undos.first()();
    // The record still begins with the three archivings, so mid(3) leaves those of the undo.
    // Requests can arrive in any order, which is why the paths are sorted before they are
    // compared.
    const auto undoing = sent(6).mid(3);
    QStringList paths;
    for (const auto &request : undoing) {
        EXPECT_EQ(request.json(), json(R"({"archived":false})"));
        paths << request.path;
    }
    paths.sort();
    EXPECT_EQ(paths, (QStringList{"api/agents/r1", "api/agents/r2", "api/agents/r3"}));
}

TEST_F(ActionsTest, RenamingTrimsAndSkipsTheSameName)
{
    const Agent a = agent(QStringLiteral("a1"), Status::ready);
    // Trimmed, this is the name the agent already has, so nothing is sent and the first request
    // seen is the one for the second name.
    desktop->typedName = QStringLiteral("  a1 \n");
    QCoro::waitFor(store->askRename(a));
    desktop->typedName = QStringLiteral("\tNueva tarea  ");
    QCoro::waitFor(store->askRename(a));
    const auto requests = sent(1);
    settle();
    ASSERT_EQ(runner.requests().size(), 1);
    EXPECT_EQ(requests[0].json(), json(R"({"name":"Nueva tarea"})"));
}

TEST_F(ActionsTest, SavingARoutineFromAnOfferClearsTheOfferOnlyAfterASave)
{
    const QJsonObject body = json(R"({"name":"x"})");
    // An empty reply is enough for a save to count as done; the offer is withdrawn after it, never
    // before.
    runner.reply("POST", QStringLiteral("api/routines"), FakeReply::empty());
    QCoro::waitFor(store->saveRoutine(std::nullopt, body, QStringLiteral("a1")));
    const auto requests = sent(2);
    EXPECT_EQ(requests[0].method + ' ' + requests[0].path.toUtf8(), QByteArray("POST api/routines"));
    EXPECT_EQ(requests[1].method + ' ' + requests[1].path.toUtf8(), QByteArray("DELETE api/agents/a1/suggestion"));

    runner.clearRequests();
    runner.reply("PUT", QStringLiteral("api/routines/r1"), FakeReply::error(400, QStringLiteral("Horario inválido.")));
    QCoro::waitFor(store->saveRoutine(QStringLiteral("r1"), body, QStringLiteral("a1")));
    // The refused save sends no DELETE, so the offer stays and can be tried again.
    EXPECT_EQ(runner.requests().size(), 1);
    EXPECT_EQ(store->problem.peek(), QStringLiteral("Horario inválido."));
}

TEST_F(ActionsTest, RoutineSchedulesAreSentWithWholeSecondsAndNoNulls)
{
    Routine once = routine(false);
    // The time has a fraction, 1700000000.9, and is sent cut to 1700000000. The three fields given
    // as nullopt do not appear in the schedule at all.
    once.schedule = Routine::Schedule{QStringLiteral("once"), std::nullopt, std::nullopt, std::nullopt, 1700000000.9};
    once.accountId = QStringLiteral("acc");
    store->toggleRoutine(once);
    EXPECT_EQ(sent(1)[0].json(), json(R"({"name":"Limpieza","project_id":"p1","agent_kind":"codex","account_id":"acc",
        "prompt":"limpia","schedule":{"kind":"once","at":1700000000},"into":"new","enabled":true})"));
}

TEST_F(ActionsTest, DeletingARoutineOffersToPauseItInstead)
{
    // This routine is paused already, so there is no other choice to offer.
    auto paused = store->deleteRoutine(routine(false));
    EXPECT_FALSE(store->confirming.peek()->other.has_value());
    store->confirming.peek()->answer(false);
    EXPECT_FALSE(QCoro::waitFor(std::move(paused)));

    auto enabled = store->deleteRoutine(routine(true));
    const ConfirmRequest request = *store->confirming.peek();
    EXPECT_EQ(request.other->label, QStringLiteral("Pausar"));
    request.other->run();
    request.answer(false);
    EXPECT_FALSE(QCoro::waitFor(std::move(enabled)));
    const auto requests = sent(1);
    settle();
    // Pausing is the only request: the no that follows it must not delete, and the result is false
    // because the routine is still there.
    ASSERT_EQ(runner.requests().size(), 1);
    EXPECT_EQ(requests[0].method, QByteArray("PUT"));
    EXPECT_EQ(requests[0].json().value(QStringLiteral("enabled")), QJsonValue(false));

    auto deleting = store->deleteRoutine(routine(true));
    store->confirming.peek()->answer(true);
    EXPECT_TRUE(QCoro::waitFor(std::move(deleting)));
    // The record was not cleared, so the PUT that paused it is at 0 and the deletion at 1.
    EXPECT_EQ(sent(2)[1].method + ' ' + sent(2)[1].path.toUtf8(), QByteArray("DELETE api/routines/r%2F1"));
}

TEST_F(ActionsTest, SigningInOpensTheSheetOnlyWithASession)
{
    Account account;
    account.id = QStringLiteral("acc");
    // No reply was set for this path, so the answer carries no session and there is nothing to
    // show in a sheet.
    QCoro::waitFor(store->signIn(account));
    EXPECT_FALSE(store->login.peek().has_value());

    runner.reply("POST", QStringLiteral("api/accounts/acc/login"),
                 FakeReply::json(QJsonObject{{QStringLiteral("session"), QStringLiteral("t9")}}));
    QCoro::waitFor(store->signIn(account));
    ASSERT_TRUE(store->login.peek().has_value());
    EXPECT_EQ(store->login.peek()->id, QStringLiteral("t9"));
    EXPECT_EQ(store->login.peek()->accountID, QStringLiteral("acc"));
}

TEST_F(ActionsTest, RemovingConfirmsWithTheRightTexts)
{
    Project plain = project(QStringLiteral("p1"));
    Project pictured = plain;
    pictured.image = QStringLiteral("i1");
    // The second project has a picture of its own, which removal deletes, so its text warns of
    // that instead of promising that adding it again brings all back.
    for (const auto &[value, message] :
         {std::pair{plain, "La carpeta no se toca. Puedes volver a agregarla cuando quieras."},
          std::pair{pictured, "La carpeta no se toca. La imagen que le pusiste se borra."}}) {
        auto removing = store->removeProject(value);
        EXPECT_EQ(store->confirming.peek()->title, "¿Quitar " + Names::inLine("p1") + " de Corvane?");
        EXPECT_EQ(store->confirming.peek()->message, QString::fromUtf8(message));
        store->confirming.peek()->answer(false);
        QCoro::waitFor(std::move(removing));
    }
    Account account;
    account.id = QStringLiteral("acc");
    account.label = QStringLiteral("Casa");
    auto removing = store->removeAccount(account);
    EXPECT_EQ(store->confirming.peek()->title, "¿Eliminar " + Names::inLine("Casa") + "?");
    store->confirming.peek()->answer(true);
    QCoro::waitFor(std::move(removing));
    EXPECT_EQ(sent(1)[0].method + ' ' + sent(1)[0].path.toUtf8(), QByteArray("DELETE api/accounts/acc"));
}

TEST_F(ActionsTest, PicturesAreScaledToTheBadgeSize)
{
    QTemporaryDir dir;
    struct Case {
        QSize source, badge;
    };
    // The longer side becomes 256 and the other keeps the proportion, so small pictures grow. 1000
    // by 3000 gives a width of 85.3, which becomes 85; 1 by 1000 would give 0.26, which is held at
    // 1 so that the picture does not vanish.
    for (const Case &c : {Case{{64, 32}, {256, 128}}, Case{{1000, 3000}, {85, 256}}, Case{{1, 1000}, {1, 256}}}) {
        const QString file = dir.filePath(QStringLiteral("%1x%2.png").arg(c.source.width()).arg(c.source.height()));
        QImage image(c.source, QImage::Format_ARGB32);
        image.fill(Qt::red);
        ASSERT_TRUE(image.save(file));
        const auto png = Store::badgePNG(file, 256);
        ASSERT_TRUE(png.has_value());
        EXPECT_EQ(QImage::fromData(*png, "PNG").size(), c.badge);
    }
    EXPECT_FALSE(Store::badgePNG(dir.filePath(QStringLiteral("missing.png")), 256));
}

TEST_F(ActionsTest, UploadingAPictureSendsPngAndReportsRefusals)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("logo.png"));
    QImage(10, 10, QImage::Format_ARGB32).save(file);
    const Project p = project(QStringLiteral("p1"));

    // The picture is read before anything is sent, so the problem is there as soon as the call
    // returns.
    store->uploadImage(p, dir.filePath(QStringLiteral("nothing.png")));
    EXPECT_EQ(store->problem.peek(), QStringLiteral("No se pudo abrir esa imagen."));

    struct Case {
        FakeReply reply;
        std::optional<QString> problem;
    };
    // A refusal with text shows that text. Without it there is a sentence about the picture, not
    // the one with the status that other actions use.
    const Case cases[] = {
        {FakeReply::empty(204), std::nullopt},
        {FakeReply::error(413, QStringLiteral("Muy grande.")), QStringLiteral("Muy grande.")},
        {FakeReply::raw("no", 500), QStringLiteral("No se pudo guardar la imagen.")},
    };
    for (const Case &c : cases) {
        store->setProblem(std::nullopt);
        runner.clearRequests();
        runner.reply("PUT", QStringLiteral("api/projects/p1/logo"), c.reply);
        store->uploadImage(p, file);
        const auto request = sent(1)[0];
        EXPECT_EQ(request.header("Content-Type"), QByteArray("image/png"));
        // The file is 10 by 10; what is uploaded is the picture scaled to the badge size, not the
        // file as it was.
        EXPECT_EQ(QImage::fromData(request.body, "PNG").size(), QSize(256, 256));
        settle();
        // Waits for the text itself: on a loaded machine it once came after the replies read
        // finished.
        EXPECT_TRUE(waitUntil([&] { return store->problem.peek() == c.problem; }))
            << store->problem.peek().value_or(QStringLiteral("(none)")).toStdString();
    }
}

TEST_F(ActionsTest, LogosAreCachedOnlyFromAnImageWith200)
{
    Project p = project(QStringLiteral("p1"));
    p.logo = QStringLiteral("favicon.png");
    p.image = QStringLiteral("i7");
    // A 204 succeeds but brings no picture. It leaves no entry, so the next load asks the runner
    // again.
    runner.reply("GET", QStringLiteral("api/projects/p1/logo"), FakeReply::empty(204));
    QCoro::waitFor(store->loadLogo(p));
    EXPECT_TRUE(store->logos.peek().isEmpty());

    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImage(4, 4, QImage::Format_ARGB32).save(&buffer, "PNG");
    runner.reply("GET", QStringLiteral("api/projects/p1/logo"), FakeReply::raw(png, 200, "image/png"));
    QCoro::waitFor(store->loadLogo(p));
    // The key includes the id of the picture, so a project given another picture is looked up
    // under another key and does not get the old one.
    EXPECT_TRUE(store->logos.peek().contains(QStringLiteral("p1/image/i7")));

    runner.clearRequests();
    QCoro::waitFor(store->loadLogo(p)); // cached: no request
    EXPECT_TRUE(runner.requests().isEmpty());
}

TEST_F(ActionsTest, EachFolderPickedOnThisComputerIsAddedOnItsOwn)
{
    // Three folders picked together give three requests, each with one path. Their order of
    // arrival is not fixed, hence the sorting.
    folders->answer = {QStringLiteral("/a"), QStringLiteral("/b"), QStringLiteral("/c")};
    store->pickProject();
    QStringList paths;
    for (const auto &request : sent(3)) {
        EXPECT_EQ(request.method + ' ' + request.path.toUtf8(), QByteArray("POST api/projects"));
        paths << request.json().value(QStringLiteral("path")).toString();
    }
    paths.sort();
    EXPECT_EQ(paths, (QStringList{"/a", "/b", "/c"}));
}
