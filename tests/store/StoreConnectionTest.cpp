/*
 * Drives the store's connection to a runner from the first probe to reconnection, failure and
 * replacement. A connection reads the saved key, asks api/state, opens the ws/events channel and
 * becomes ready once a first state arrives on it. Most tests play the server with a FakeRunner and
 * count its recorded requests to tell one attempt from another, while the last ones start and kill
 * a real local runner. Work goes on in the event loop, so tests wait for a condition first and
 * check the settled phase, endpoint, snapshot and problem afterwards.
 */
#include "StoreFixture.h"

#include "link/Engine.h"
#include "platform/Defaults.h"
#include "support/FakeRunner.h"
#include "support/ScopedEnv.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QTemporaryDir>

#include <functional>

using namespace corvane;
using namespace corvane::test;
using namespace std::chrono_literals;

namespace {

// Builds a whole state in the form the runner sends, from pairs of agent id and status. Agents all
// belong to the single project p1 and differ in nothing but id, name and status, so {{"a1",
// "working"}} gives one agent and {} gives an empty board that still decodes. Tests that need an
// odd field edit the returned object.
QJsonObject state(const QList<std::pair<const char *, const char *>> &agents)
{
    QJsonArray list;
    for (const auto &[id, status] : agents) {
        list.append(QJsonObject{{"id", id},
                                {"name", id},
                                {"kind", "claude"},
                                {"project_id", "p1"},
                                {"cwd", "/w"},
                                {"status", status},
                                {"x", 0},
                                {"y", 0},
                                {"w", 100},
                                {"h", 100}});
    }
    return QJsonObject{
        {"projects", QJsonArray{QJsonObject{{"id", "p1"}, {"name", "P"}, {"path", "/w"}, {"is_git", false}}}},
        {"accounts", QJsonArray{}},
        {"agents", list}};
}

} // namespace

class ConnectionTest : public StoreTest {
protected:
    // Connects to `target` as a saved server and waits for its first state.
    QUuid connectTo(FakeRunner &target, const QJsonObject &first = state({}))
    {
        const QUuid id = addServer(target.base().toString(), target.token());
        store->use(id);
        // The phase changes inside use() itself, before the event loop runs. Tests that wait for a
        // failure several times in a row rely on this, since an old failure is gone by the time
        // they wait.
        EXPECT_EQ(store->phase.peek(), Phase::connecting());
        // The state is pushed once a client is on the channel, as the phase becomes ready through
        // that first state. These checks are EXPECT and not ASSERT because a function that returns
        // a value cannot use ASSERT.
        EXPECT_TRUE(waitUntil([&] { return target.eventClientCount() == 1; }));
        target.pushSnapshot(first);
        EXPECT_TRUE(waitUntil([&] { return store->phase.peek() == Phase::ready(); }));
        return id;
    }

    // Counts attempts to open the channel, refused ones included, since the tests with a wrong key
    // or refused sockets see it grow. It is a running total, so a test compares it with an exact
    // count from its start or with a value read earlier.
    int handshakes(const FakeRunner &target) const
    {
        return int(target.requestsTo("GET", QStringLiteral("ws/events")).size());
    }

    // Counts the plain state requests that come before the channel is opened. Like handshakes(),
    // it is a running total over the recorded requests.
    int probes(const FakeRunner &target) const
    {
        return int(target.requestsTo("GET", QStringLiteral("api/state")).size());
    }

    bool failed() const { return store->phase.peek().kind() == Phase::Kind::failed; }

    // Whether the board's endpoint names `runner` with its key. Each connection makes its
    // endpoint anew, and endpoints of two connections never compare equal.
    bool usesRunner(const Endpoint &runner) const
    {
        const std::optional<Endpoint> &current = store->endpoint.peek();
        return current && current->base() == runner.base() && current->token() == runner.token();
    }

    // Being a member of the derived fixture, it is destroyed before the members that come from
    // StoreTest.
    FakeRunner runner;
};

TEST_F(ConnectionTest, ARemoteServerIsReachedWithItsAddressAndKey)
{
    connectTo(runner, state({{"a1", "working"}}));
    EXPECT_EQ(store->snapshot.peek().agents.size(), 1);
    EXPECT_TRUE(usesRunner(runner.endpoint()));
    EXPECT_EQ(store->connectionName(), QStringLiteral("Remoto"));
    // One probe is enough for a connection that succeeds; the state shown afterwards comes through
    // the channel.
    ASSERT_EQ(runner.requestsTo("GET", QStringLiteral("api/state")).size(), 1);
    const QByteArray bearer = "Bearer " + runner.token().toUtf8();
    EXPECT_EQ(runner.requestsTo("GET", QStringLiteral("api/state"))[0].header("Authorization"), bearer);
    EXPECT_EQ(runner.requestsTo("GET", QStringLiteral("ws/events"))[0].header("Authorization"), bearer);
}

TEST_F(ConnectionTest, ARemoteServerThatCannotBeUsedFailsWithItsReason)
{
    // Shared by the malformed address, the file address and, at the end, an id that no saved
    // server has.
    const QString badAddress = QStringLiteral("La dirección de este servidor no es válida.");
    struct Case {
        const char *name;
        QString url;
        std::optional<QString> key;
        QString failure;
    };
    // The first three cases are faults of the saved entry and end with their reason alone. The
    // last one is an answer from the runner, so its message also announces another try.
    const Case cases[] = {
        {"not an address", QStringLiteral("no es una dirección"), QStringLiteral("k"), badAddress},
        {"not a web address", QStringLiteral("file:///etc/passwd"), QStringLiteral("k"), badAddress},
        {"no key", runner.base().toString(), std::nullopt,
         QStringLiteral("Falta la clave de este servidor. Agrégala en Ajustes.")},
        {"a key the runner refuses", runner.base().toString(), QStringLiteral("wrong"),
         QStringLiteral("Corvane respondió 401.\nSe vuelve a intentar solo en unos segundos.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        runner.clearRequests();
        store->use(addServer(c.url, c.key));
        // The phase is still failed from the previous case when use() is called, so this wait
        // means something only because use() moves it to connecting at once.
        ASSERT_TRUE(waitUntil([&] { return store->phase.peek().kind() == Phase::Kind::failed; }));
        EXPECT_EQ(store->phase.peek().message(), c.failure);
        EXPECT_EQ(store->endpoint.peek(), std::nullopt);
    }
    store->use(QUuid::createUuid()); // no longer saved
    ASSERT_TRUE(waitUntil([&] { return store->phase.peek().kind() == Phase::Kind::failed; }));
    EXPECT_EQ(store->phase.peek().message(), badAddress);
}

TEST_F(ConnectionTest, AMissingKeyFailsWithoutAnyRequest)
{
    store->use(addServer(runner.base().toString(), std::nullopt));
    waitUntil([&] { return store->phase.peek().kind() == Phase::Kind::failed; });
    // Neither a probe nor a channel attempt was recorded: the key is looked up before the network
    // is touched.
    EXPECT_TRUE(runner.requests().isEmpty());
}

TEST_F(ConnectionTest, ADroppedChannelReconnectsKeepingTheLastState)
{
    connectTo(runner, state({{"a1", "working"}}));
    runner.dropSockets();
    ASSERT_TRUE(waitUntil([&] { return store->phase.peek() == Phase::reconnecting(); }));
    // The board keeps its agent and its endpoint while the channel is down; the phase alone tells
    // that the state may be old.
    EXPECT_EQ(store->snapshot.peek().agents.size(), 1);
    EXPECT_TRUE(store->endpoint.peek().has_value());

    ASSERT_TRUE(waitUntil([&] { return runner.eventClientCount() == 1; }));
    // The first connection and one reopening.
    EXPECT_EQ(handshakes(runner), 2);
    // An open channel is not enough to be ready again: the phase changes with the first state that
    // arrives on it.
    runner.pushSnapshot(state({}));
    ASSERT_TRUE(waitUntil([&] { return store->phase.peek() == Phase::ready(); }));
}

TEST_F(ConnectionTest, AStateThatDoesNotDecodeReconnectsAndIsToldOncePerConnection)
{
    const QUuid id = connectTo(runner, state({{"a1", "working"}}));
    QJsonObject broken = state({{"a1", "working"}, {"a2", "working"}});
    QJsonArray agents = broken.value("agents").toArray();
    QJsonObject second = agents[1].toObject();
    // A number where the other agents have text. One agent that cannot be decoded spoils the whole
    // state, although a1 in the same message is fine.
    second.insert("kind", 7);
    agents[1] = second;
    broken.insert("agents", agents);

    runner.pushEventText(QString::fromUtf8(QJsonDocument(broken).toJson()));
    ASSERT_TRUE(waitUntil([&] { return store->phase.peek() == Phase::reconnecting(); }));
    // Still the one agent of the earlier state; the broken message carried two, and none of it was
    // taken over.
    EXPECT_EQ(store->snapshot.peek().agents.size(), 1);
    EXPECT_EQ(store->problem.peek(), QStringLiteral("Corvane recibió un estado que no puede leer."));

    // The same fault on the reopened channel is not told again; a new connection tells it anew.
    store->setProblem(std::nullopt);
    // Both conditions are needed: the client count alone could still be that of the channel being
    // closed, and the handshake alone does not say that the new one is open.
    ASSERT_TRUE(waitUntil([&] { return runner.eventClientCount() == 1 && handshakes(runner) == 2; }));
    runner.pushEventText(QStringLiteral("no es JSON"));
    // The third handshake proves that the bad text was received and acted on, so the empty problem
    // checked next is not merely early.
    ASSERT_TRUE(waitUntil([&] { return handshakes(runner) == 3; }));
    EXPECT_EQ(store->problem.peek(), std::nullopt);

    // Starts a new connection to the same server, which brings the fourth handshake and lets the
    // fault be told again.
    store->connectRunner();
    ASSERT_TRUE(waitUntil([&] { return handshakes(runner) == 4 && runner.eventClientCount() == 1; }));
    runner.pushEventText(QStringLiteral("no es JSON"));
    ASSERT_TRUE(waitUntil([&] { return store->problem.peek().has_value(); }));
    EXPECT_EQ(store->problem.peek(), QStringLiteral("Corvane recibió un estado que no puede leer."));
    EXPECT_EQ(store->serverID.peek(), id);
}

TEST_F(ConnectionTest, ARoutineThatDoesNotDecodeIsLeftOutAndToldOnce)
{
    connectTo(runner, state({{"a1", "working"}}));
    // Only the agent kind varies in a way that matters here: "claude" and "codex" decode, "gemini"
    // does not.
    const auto routine = [](const QString &id, const QString &kind) {
        return QJsonObject{{"id", id},
                           {"name", id},
                           {"project_id", "p1"},
                           {"agent_kind", kind},
                           {"prompt", "x"},
                           {"schedule", QJsonObject{{"kind", "daily"}}},
                           {"into", "new_agent"},
                           {"enabled", true}};
    };
    // The second agent gives the wait below a visible sign that this state has arrived.
    QJsonObject withRoutines = state({{"a1", "working"}, {"a2", "working"}});
    withRoutines.insert("routines",
                        QJsonArray{routine("r1", "claude"), routine("r2", "gemini"), routine("r3", "codex")});

    runner.pushSnapshot(withRoutines);
    ASSERT_TRUE(waitUntil([&] { return store->snapshot.peek().agents.size() == 2; }));
    const std::optional<QList<Routine>> &routines = store->snapshot.peek().routines;
    ASSERT_TRUE(routines.has_value());
    // Three routines were sent and r2 was dropped. The others keep their order, so r3 moves from
    // index 2 to index 1.
    ASSERT_EQ(routines->size(), 2);
    EXPECT_EQ(routines->at(1).id, "r3");
    // Unlike an agent that does not decode, a bad routine costs neither the rest of the state nor
    // the channel.
    EXPECT_EQ(store->phase.peek(), Phase::ready());
    EXPECT_EQ(store->problem.peek(), QStringLiteral("Corvane recibió tareas programadas que no puede leer."));

    // The same state again keeps the channel and says nothing more.
    store->setProblem(std::nullopt);
    // Going back to one agent makes the arrival of this state visible while the routines, r2 among
    // them, stay the same.
    withRoutines.insert("agents", state({{"a1", "working"}}).value("agents"));
    runner.pushSnapshot(withRoutines);
    ASSERT_TRUE(waitUntil([&] { return store->snapshot.peek().agents.size() == 1; }));
    EXPECT_EQ(store->problem.peek(), std::nullopt);
    // Still the first handshake, so the channel stayed open through both states.
    EXPECT_EQ(handshakes(runner), 1);
}

// A failure the runner caused is shown and tried again by itself until the runner answers;
// that runner's later end is then seen as any connected runner's would be.
TEST_F(ConnectionTest, ARunnerThatFailsIsTriedAgainUntilItAnswers)
{
    // Kept because the second case changes the runner's token: the saved server goes on using this
    // one, and mending puts it back.
    const QString token = runner.token();
    struct Case {
        const char *name;
        std::function<void()> fail;
        std::function<void()> mend;
        QString failure;
    };
    // Each case pairs a way to break the probe with the way to undo it. An error that carries its
    // own text is shown with that text; a refused key is shown by its status code.
    const Case cases[] = {
        {"refuses with its own text",
         [&] { runner.reply("GET", "api/state", FakeReply::error(500, QStringLiteral("La base está ocupada."))); },
         [&] { runner.reply("GET", "api/state", FakeReply::json(state({}))); },
         QStringLiteral("La base está ocupada.")},
        {"refuses the key", [&] { runner.setToken(QStringLiteral("otra")); }, [&] { runner.setToken(token); },
         QStringLiteral("Corvane respondió 401.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.fail();
        store->use(addServer(runner.base().toString(), token));
        ASSERT_TRUE(waitUntil([&] { return failed(); }));
        EXPECT_EQ(store->phase.peek().message(),
                  c.failure + QStringLiteral("\nSe vuelve a intentar solo en unos segundos."));
        const int tried = probes(runner);
        // Two more probes than at the time of the failure show a repeated retry and not a single
        // one.
        ASSERT_TRUE(waitUntil([&] { return probes(runner) >= tried + 2; })) << "tried again without a click";
        EXPECT_TRUE(failed()) << "the failure stays shown while it is tried again";

        c.mend();
        ASSERT_TRUE(waitUntil([&] { return runner.eventClientCount() == 1; }));
        // The retry that got through set the endpoint by itself; the test asked for nothing after
        // the first use().
        EXPECT_TRUE(usesRunner(runner.endpoint()));
        runner.pushSnapshot(state({{"a1", "working"}}));
        ASSERT_TRUE(waitUntil([&] { return store->phase.peek() == Phase::ready(); }));

        // After the recovery a lost channel leads to reconnecting and not back to failed, as for a
        // connection that succeeded at once.
        runner.dropSockets();
        ASSERT_TRUE(waitUntil([&] { return store->phase.peek() == Phase::reconnecting(); }));
    }
}

// A runner program missing from the installation stays missing: it is not tried again.
TEST_F(ConnectionTest, AMissingLocalRunnerIsNotTriedAgain)
{
    // No server has been chosen, so this goes to the local runner, and this test sets up no
    // QuickLocalRunner for it.
    store->connectRunner();
    ASSERT_TRUE(waitUntil([&] { return failed(); }));
    EXPECT_EQ(store->phase.peek().message(),
              QStringLiteral("Falta una parte de Corvane dentro de la app. Vuelve a instalarla."));
}

TEST_F(ConnectionTest, ARunnerThatDoesNotAnswerFailsWithinTheProbeTime)
{
    // The runner below never answers, so this limit is what ends the probe. The wait of 10s is far
    // longer and leaves room for a slow machine.
    probeTimeout = 300ms;
    restart();
    runner.reply("GET", "api/state", FakeReply::hang());
    store->use(addServer(runner.base().toString(), runner.token()));
    ASSERT_TRUE(waitUntil([&] { return failed(); }, 10s));
    EXPECT_EQ(store->phase.peek().message(),
              QStringLiteral("Corvane no respondió a tiempo.\nSe vuelve a intentar solo en unos segundos."));
}

// The key of the server in use changed on the server: the channel keeps trying at its fixed pace,
// on the key it has, and the phase says what the server answers, until the server takes the key
// again. A channel refused by a server that answers its state otherwise has nothing to say.
TEST_F(ConnectionTest, ARefusedChannelKeepsTryingAtAFixedPaceAndSaysWhatTheServerAnswers)
{
    connectTo(runner, state({{"a1", "working"}}));
    const QString key = runner.token();
    // Only the server's side changes. The saved server and the running connection keep the old
    // key, so every further handshake is refused until it is put back.
    runner.setToken(QStringLiteral("changed"));
    runner.dropSockets();
    // The successful handshake and at least three refused ones.
    ASSERT_TRUE(waitUntil([&] { return handshakes(runner) >= 4; }));
    ASSERT_TRUE(waitUntil([&] { return store->phase.peek().message() == QStringLiteral("Corvane respondió 401."); }));
    // The refusal appears as the message of a reconnecting phase, not as a failure, and the last
    // state stays on the board.
    EXPECT_EQ(store->phase.peek().kind(), Phase::Kind::reconnecting);
    EXPECT_EQ(store->snapshot.peek().agents.size(), 1);
    // Counted anew after the message appeared, to show that the attempts go on and that the text
    // survives them.
    const int before = handshakes(runner);
    ASSERT_TRUE(waitUntil([&] { return handshakes(runner) >= before + 2; }));
    EXPECT_EQ(store->phase.peek().message(), QStringLiteral("Corvane respondió 401."));

    // No new connection is asked for: the next attempt succeeds with the key it had from the
    // start.
    runner.setToken(key);
    ASSERT_TRUE(waitUntil([&] { return runner.eventClientCount() == 1; }));
    runner.pushSnapshot(state({}));
    ASSERT_TRUE(waitUntil([&] { return store->phase.peek() == Phase::ready(); }));

    // Now the channel alone is refused while api/state still accepts the key.
    runner.setSocketsRefused(true);
    runner.dropSockets();
    const int refused = handshakes(runner);
    ASSERT_TRUE(waitUntil([&] { return handshakes(runner) >= refused + 3; }));
    // Equal to a plain reconnecting phase, so it carries no message even after three refused
    // attempts.
    EXPECT_EQ(store->phase.peek(), Phase::reconnecting());
}

TEST_F(ConnectionTest, ChangesMissedWhileReconnectingCountButThoseOfAnotherServerDoNot)
{
    desktop->active = false;
    connectTo(runner, state({{"a1", "working"}}));
    runner.dropSockets();
    ASSERT_TRUE(waitUntil([&] { return store->phase.peek() == Phase::reconnecting(); }));
    ASSERT_TRUE(waitUntil([&] { return runner.eventClientCount() == 1; }));
    // The agent went from working to ready while the channel was down. The state kept from before
    // the drop is what this one is compared with, so the change counts as unseen.
    runner.pushSnapshot(state({{"a1", "ready"}}));
    ASSERT_TRUE(waitUntil([&] { return store->phase.peek() == Phase::ready(); }));
    EXPECT_TRUE(store->unseen().contains(QStringLiteral("a1")));

    // Empties the list, so anything found in it below would come from the other server.
    store->markAllSeen();
    FakeRunner other;
    // The same id a1 on purpose: an id alone does not tie an agent to what was known from the
    // previous server.
    connectTo(other, state({{"a1", "ready"}}));
    EXPECT_TRUE(store->unseen().isEmpty());
}

TEST_F(ConnectionTest, AReplacedAttemptWritesNothingWhenItEndsLate)
{
    const QUuid slow = addServer(runner.base().toString(), runner.token());
    secrets->delay = 150ms;
    store->use(slow);
    // Changed between the two use() calls, so the first key read is held back for 150ms and the
    // second overtakes it.
    secrets->delay = 0ms;
    store->use(addServer(runner.base().toString(), std::nullopt, QStringLiteral("Sin clave")));
    ASSERT_TRUE(waitUntil([&] { return store->phase.peek().kind() == Phase::Kind::failed; }));
    // The first attempt's key arrives after the second attempt failed.
    ASSERT_TRUE(waitUntil([&] { return secrets->answered == secrets->reads; }));
    // Leaves no answer of the runner under way, so the checks below see the final result of both
    // attempts.
    ASSERT_TRUE(runner.waitForAnswers());
    EXPECT_EQ(store->phase.peek().message(), QStringLiteral("Falta la clave de este servidor. Agrégala en Ajustes."));
    EXPECT_EQ(store->endpoint.peek(), std::nullopt);
    // The first attempt had a valid address and key, yet it sent nothing once its key came,
    // because it had already been replaced.
    EXPECT_TRUE(runner.requests().isEmpty());
}

// What the runner left behind was doing ends as the user picks another: its probe, its
// requests and its event channel, at once and without a word about them.
TEST_F(ConnectionTest, PickingAnotherRunnerEndsEverythingOfTheOneLeft)
{
    // Long enough that the hanging probe cannot run out during the test, so picking another runner
    // is the only thing that ends it.
    probeTimeout = 60s;
    restart();
    FakeRunner other;
    const QUuid second = addServer(other.base().toString(), other.token(), QStringLiteral("Otro"));
    // The requests to `runner` still under way in the application.
    const auto running = [&] {
        // Replies are children of the network manager that made them. A finished one can remain
        // there until it is deleted, hence the isFinished() test below, and the port tells the two
        // fake runners apart.
        const QList<QNetworkReply *> replies = Endpoint::network().findChildren<QNetworkReply *>();
        return std::count_if(replies.begin(), replies.end(), [&](const QNetworkReply *reply) {
            return !reply->isFinished() && reply->url().port() == runner.port();
        });
    };

    // A probe the runner never answers.
    runner.reply("GET", "api/state", FakeReply::hang());
    store->use(addServer(runner.base().toString(), runner.token()));
    // The request has to reach the runner first; otherwise there would be no probe under way to
    // end.
    ASSERT_TRUE(waitUntil([&] { return probes(runner) == 1; }));
    store->use(second);
    // Checked without running the event loop in between: the reply is already finished when use()
    // returns.
    EXPECT_EQ(running(), 0) << "the probe of the runner left";

    // An order the runner never answers, and the channel it streams on.
    runner.reply("GET", "api/state", FakeReply::json(state({})));
    // Only POST requests hang, so the probe and the channel work and the order stays open.
    runner.setFallback([](const RecordedRequest &request) -> std::optional<FakeReply> {
        if (request.method == "POST")
            return FakeReply::hang();
        return std::nullopt;
    });
    connectTo(runner, state({{"a1", "working"}}));
    store->order(QStringLiteral("a1"), QStringLiteral("sigue"));
    ASSERT_TRUE(waitUntil([&] { return !runner.requestsTo("POST", QStringLiteral("api/agents/a1/order")).isEmpty(); }));
    store->use(second);
    EXPECT_EQ(running(), 0) << "the order sent to the runner left";
    // This one needs a wait, because the runner learns of the closed channel through the event
    // loop.
    EXPECT_TRUE(waitUntil([&] { return runner.eventClientCount() == 0; }));
    // Lets calls queued by the ended requests run first, so a late complaint about them would be
    // seen in the check of problem.
    runQueued();
    EXPECT_EQ(store->problem.peek(), std::nullopt);
    EXPECT_EQ(store->serverID.peek(), second);
}

TEST_F(ConnectionTest, ConnectingForgetsTheSelectionFiltersAndState)
{
    QJsonObject first = state({{"a1", "working"}, {"a2", "ready"}});
    QJsonArray agents = first.value("agents").toArray();
    QJsonObject shelved = agents[1].toObject();
    // Moves a2 to the archived list, which is kept apart from the selection and filters and has to
    // be emptied too.
    shelved.insert("archived", true);
    agents[1] = shelved;
    first.insert("agents", agents);
    const QUuid id = connectTo(runner, first);
    ASSERT_EQ(ids(store->archived.peek()), QStringList{"a2"});
    store->setSelectedAgentID(QStringLiteral("a1"));
    store->setProjectFilter(QStringLiteral("p1"));
    store->setPage(Page::inbox);

    store->use(id); // the current one: nothing happens
    EXPECT_EQ(store->selectedAgentID(), QStringLiteral("a1"));

    // Unlike use() with the current id, this connects again to the same server. The checks that
    // follow do not wait, so everything is cleared within the call.
    store->connectRunner();
    EXPECT_EQ(store->phase.peek(), Phase::connecting());
    EXPECT_TRUE(store->snapshot.peek().agents.isEmpty());
    // Nothing of the runner left is listed or offered, its archived cards no more than the others.
    EXPECT_TRUE(store->archived.peek().isEmpty());
    EXPECT_EQ(store->endpoint.peek(), std::nullopt);
    EXPECT_EQ(store->selectedAgentID(), std::nullopt);
    EXPECT_EQ(store->projectFilter.peek(), std::nullopt);
    // The page is the one choice here that outlives the connection.
    EXPECT_EQ(store->page.peek(), Page::inbox);
}

TEST_F(ConnectionTest, TheLocalRunnerIsStartedOnceAndReused)
{
    const QuickLocalRunner quickRunner(QStringLiteral(CORVANE_LOCAL_RUNNER));

    // Asked before any local runner has started, and the answer is 0 rather than a wait or a
    // failure.
    EXPECT_EQ(QCoro::waitFor(store->localAgentsActive()), 0);
    store->connectRunner();
    // A real process has to start and send its own first state, which is why the wait is 20s and
    // nothing is pushed here.
    ASSERT_TRUE(waitUntil([&] { return store->phase.peek() == Phase::ready(); }, 20s))
        << store->phase.peek().message().toStdString();
    // A copy, since the store's endpoint is about to change to that of the remote server.
    const Endpoint local = *store->endpoint.peek();
    EXPECT_EQ(store->connectionName(), QStringLiteral("Este equipo"));

    connectTo(runner);
    EXPECT_EQ(QCoro::waitFor(store->localAgentsActive()), 0); // read from the local runner
    // No id stands for this computer.
    store->use(std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return store->phase.peek() == Phase::ready(); }));
    EXPECT_TRUE(usesRunner(local)) << "the running local runner is reused";

    // A runner that ends while a remote board is shown starts again when it is next used.
    connectTo(runner);
    store->services().engine->process()->kill();
    ASSERT_TRUE(waitUntil([&] { return !store->services().engine->isRunning(); }));
    runQueued(); // the end reaches the connection through a queued call
    EXPECT_FALSE(store->services().engine->isRunning());
    // The end of the local runner leaves the remote board alone.
    EXPECT_TRUE(usesRunner(runner.endpoint()));
    store->use(std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return store->phase.peek() == Phase::ready(); }, 20s));
    // A different port shows that a new process was started and that the old endpoint was not used
    // again.
    EXPECT_NE(store->endpoint.peek()->base().port(), local.base().port());
}

// Back and forth between this computer and a server that cannot be used, again and again: each
// time back, the board follows the same local runner, which every earlier return left whole.
TEST_F(ConnectionTest, SwitchingAwayAndBackAgainEndsOnTheRunnerChosenLast)
{
    const QuickLocalRunner quickRunner(QStringLiteral(CORVANE_LOCAL_RUNNER));
    store->connectRunner();
    ASSERT_TRUE(waitUntil([&] { return store->phase.peek() == Phase::ready(); }, 20s))
        << store->phase.peek().message().toStdString();
    const Endpoint local = *store->endpoint.peek();
    // Fails at the missing key, so each round leaves the local runner and comes back without the
    // fake runner taking part.
    const QUuid keyless = addServer(runner.base().toString(), std::nullopt, QStringLiteral("Sin clave"));

    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        store->use(keyless);
        ASSERT_TRUE(waitUntil([&] { return failed(); }));
        store->use(std::nullopt);
        ASSERT_TRUE(waitUntil([&] { return store->phase.peek() == Phase::ready(); }, 20s))
            << store->phase.peek().message().toStdString();
        // Same address and key in each round: the local process was neither stopped nor replaced
        // by leaving it.
        EXPECT_TRUE(usesRunner(local));
    }
    EXPECT_TRUE(runner.requests().isEmpty());
}

TEST_F(ConnectionTest, ALocalRunnerThatEndsUnaskedStartsAgainThreeTimesAMinute)
{
    const QuickLocalRunner quickRunner(QStringLiteral(CORVANE_LOCAL_RUNNER));
    store->connectRunner();
    ASSERT_TRUE(waitUntil([&] { return store->phase.peek() == Phase::ready(); }, 20s))
        << store->phase.peek().message().toStdString();

    // Right after a kill the phase can still be ready with the old endpoint, so ready alone would
    // end the wait too early. The changed port shows that the restarted runner is the one
    // connected.
    const auto readyOnAnotherPort = [&](quint16 port) {
        const std::optional<Endpoint> current = store->endpoint.peek();
        return store->phase.peek() == Phase::ready() && current && current->base().port() != port;
    };
    for (int restart = 1; restart <= 3; ++restart) {
        SCOPED_TRACE(restart);
        // Read anew in each round, because the previous restart moved the runner to another port.
        const quint16 port = store->endpoint.peek()->base().port();
        store->services().engine->process()->kill();
        ASSERT_TRUE(waitUntil([&] { return readyOnAnotherPort(port); }, 20s))
            << store->phase.peek().message().toStdString();
    }

    // The fourth end, after three restarts in quick succession, is no longer answered with a
    // restart but with a failure.
    store->services().engine->process()->kill();
    ASSERT_TRUE(waitUntil([&] { return store->phase.peek().kind() == Phase::Kind::failed; }));
    EXPECT_EQ(store->phase.peek().message(), Engine::launchFailureText());
    runQueued(); // a restart would be asked through a queued call, and would show at once as connecting
    EXPECT_EQ(store->phase.peek().kind(), Phase::Kind::failed) << "nothing reconnects behind the failure";
    EXPECT_FALSE(store->services().engine->isRunning());
    EXPECT_EQ(store->endpoint.peek(), std::nullopt);

    // "Reintentar" starts it again.
    const quint16 last = store->endpoint.peek() ? store->endpoint.peek()->base().port() : 0;
    // Asking by hand works even though the automatic restarts are used up.
    store->connectRunner();
    ASSERT_TRUE(waitUntil([&] { return readyOnAnotherPort(last); }, 20s))
        << store->phase.peek().message().toStdString();
    EXPECT_TRUE(store->services().engine->isRunning());
}
