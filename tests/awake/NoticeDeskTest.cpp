// The notices' answers, their desk and keep-awake's driver, over a Store
// connected to the fake runner.
#include "StoreFixture.h"

#include "awake/Awake.h"
#include "awake/AwakeDriver.h"
#include "awake/DesktopNoticeDesk.h"
#include "awake/NoticeAnswers.h"
#include "awake/Notices.h"
#include "platform/Defaults.h"
#include "support/FakeRunner.h"
#include "support/NoHold.h"

#include <QJsonDocument>

using namespace corvane;
using namespace corvane::test;
using namespace std::chrono_literals;

namespace {

// Stands in for the computer: it reports whatever idle time a test sets and counts the calls that
// would put the machine to sleep or turn off the screen.
class FakeSystem final : public AwakeSystem {
public:
    // Empty means that the idle time can't be told, which is not the same as zero seconds.
    std::optional<double> idle;
    int suspends = 0;
    int blanks = 0;

    QCoro::Task<PowerSource> power() override { co_return PowerSource{}; }
    bool hot() override { return false; }
    // Answers without suspending, so the driver's decision can be checked right after the change
    // that caused it.
    QCoro::Task<std::optional<double>> idleSeconds() override { co_return idle; }
    void suspend() override { ++suspends; }
    void blankScreen() override { ++blanks; }
};

QVariantMap info(std::initializer_list<std::pair<QString, QVariant>> values)
{
    // The runner entry is there from the start because an answer is matched against the runner
    // that raised its notice. A pair given for the same key replaces it.
    QVariantMap map{{QStringLiteral("runner"), QString()}};
    for (const auto &[key, value] : values)
        map.insert(key, value);
    return map;
}

class NoticeDeskTest : public StoreTest {
protected:
    NoticeDeskTest()
    {
        store->setEndpoint(runner.endpoint());
        store->setPhase(Phase::ready());
        store->setNotices(&decisions);
    }
    // The Store belongs to the base class and outlives this one's members, so it has to let go of
    // `decisions` before that is destroyed.
    ~NoticeDeskTest() override { store->setNotices(nullptr); }

    // Waits for at least `count` requests but returns all of them, so a caller who expects exactly
    // one still checks the size. If they don't come in time the test is marked as failed and goes
    // on with what there is.
    QList<RecordedRequest> sent(int count)
    {
        EXPECT_TRUE(waitUntil([&] { return runner.requests().size() >= count; }));
        return runner.requests();
    }
    // Every request sent so far is answered: for checks that nothing (more) was sent.
    void settle() { EXPECT_TRUE(runner.waitForAnswers()); }

    FakeRunner runner;
    // The ids of the latest resume answer. Each one replaces the list before it.
    QStringList resumed;
    NoticeAnswers answers{*store, [this](const QStringList &ids) { resumed = ids; }};
    DesktopNoticeDesk desk{*store, *notifications, answers};
    SystemNoticeClock clock;
    // The order of these members matters: the desk uses `answers`, and `decisions` uses the desk
    // and the clock, so each is built after what it needs and destroyed before it.
    Notices decisions{defaults, desk, clock, [this] { return store->snapshot.peek().agents; }};
};

TEST_F(NoticeDeskTest, EachAnswerIsOneRequestToTheAgent)
{
    // The slash in the id is deliberate: it must reach the path as %2F, or "a/1" would be read as
    // two parts of the address.
    store->apply(snapshotOf({agent(QStringLiteral("a/1"), Status::stopped)}));
    const QStringList options{QStringLiteral("Sí"), QStringLiteral("No")};
    const QVariantMap question = info({{QStringLiteral("agent"), QStringLiteral("a/1")},
                                       {QStringLiteral("question"), QStringLiteral("q1")},
                                       {QStringLiteral("asked"), QStringLiteral("¿Sigo?")},
                                       {QStringLiteral("options"), options}});
    struct Case {
        const char *action;
        std::optional<QString> text;
        const char *path;
        // Null where the body is not looked at, as for restart.
        const char *body;
    };
    // Options count from 0, so "option.1" out of "Sí" and "No" answers "No". Typed text loses its
    // outer spaces: "  Quizá  " is sent as "Quizá". Keeping the plan is a denial with a message,
    // and approving it is the same request as allowing.
    const Case cases[] = {
        {"allow", {}, "api/agents/a%2F1/permission", R"({"decision":"allow","id":"q1"})"},
        {"always", {}, "api/agents/a%2F1/permission", R"({"decision":"always","id":"q1"})"},
        {"deny", {}, "api/agents/a%2F1/permission", R"({"decision":"deny","id":"q1"})"},
        {"plan-approve", {}, "api/agents/a%2F1/permission", R"({"decision":"allow","id":"q1"})"},
        {"plan-keep",
         {},
         "api/agents/a%2F1/permission",
         R"({"decision":"deny","id":"q1","message":"La persona quiere seguir planeando."})"},
        {"option.1", {}, "api/agents/a%2F1/permission", R"({"answers":{"¿Sigo?":"No"},"decision":"allow","id":"q1"})"},
        {"answer", QStringLiteral("  Quizá  "), "api/agents/a%2F1/permission",
         R"({"answers":{"¿Sigo?":"Quizá"},"decision":"allow","id":"q1"})"},
        {"reply", QStringLiteral(" sigue "), "api/agents/a%2F1/order", R"({"text":"sigue"})"},
        {"retry", {}, "api/agents/a%2F1/order", R"({"text":"Sigue donde te quedaste."})"},
        {"restart", {}, "api/agents/a%2F1/restart", nullptr},
    };
    for (const Case &c : cases) {
        // The answer before it has had its reply: an answer on its way is not sent again.
        settle();
        // Cleared only after settle(), so that a request from the case before can't arrive late
        // and be counted for this one.
        runner.clearRequests();
        answers.respond(QString::fromLatin1(c.action), question, c.text);
        const QList<RecordedRequest> requests = sent(1);
        ASSERT_EQ(requests.size(), 1) << c.action;
        EXPECT_EQ(requests.first().path, QString::fromLatin1(c.path)) << c.action;
        if (c.body) {
            // Compared as parsed objects, so the order of the keys and the spacing don't matter.
            EXPECT_EQ(requests.first().json(), QJsonDocument::fromJson(c.body).object()) << c.action;
        }
    }
}

TEST_F(NoticeDeskTest, AnAnswerThatCannotBeCarriedOutSendsNothing)
{
    store->apply(snapshotOf({agent(QStringLiteral("a1"), Status::needsYou)}));
    const QVariantMap question = info(
        {{QStringLiteral("agent"), QStringLiteral("a1")},
         {QStringLiteral("question"), QStringLiteral("q1")},
         {QStringLiteral("asked"), QStringLiteral("¿Sigo?")},
         {QStringLiteral("options"), QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}}});
    // With three options the valid numbers are 0 to 2, so 3 is the first one past the end. The
    // next two are not a number and a negative one.
    answers.respond(QStringLiteral("option.3"), question, std::nullopt);
    answers.respond(QStringLiteral("option.x"), question, std::nullopt);
    answers.respond(QStringLiteral("option.-1"), question, std::nullopt);
    // Text made only of spaces or line breaks is empty once trimmed, and an empty answer is not
    // sent.
    answers.respond(QStringLiteral("answer"), question, QStringLiteral("   "));
    answers.respond(QStringLiteral("reply"), question, QStringLiteral("\n "));
    // Without the question's id there is nothing to tell the runner which permission is meant. The
    // restart after it names an agent that the store doesn't know.
    answers.respond(QStringLiteral("allow"), info({{QStringLiteral("agent"), QStringLiteral("a1")}}), std::nullopt);
    answers.respond(QStringLiteral("restart"), info({{QStringLiteral("agent"), QStringLiteral("gone")}}), std::nullopt);
    // Raised by another runner: never sent to this one.
    QVariantMap other = question;
    other.insert(QStringLiteral("runner"), QUuid::createUuid().toString(QUuid::WithoutBraces));
    answers.respond(QStringLiteral("allow"), other, std::nullopt);
    // One link fails on its scheme, one on its host, and one points at a local file. The link
    // further down, with both the scheme and the host accepted, is the only one to open.
    for (const char *link : {"http://claude.ai/a", "https://example.com/a", "file:///etc/passwd"})
        answers.respond(QStringLiteral("open-link"), info({{QStringLiteral("link"), QString::fromLatin1(link)}}),
                        std::nullopt);
    settle();
    EXPECT_TRUE(runner.requests().isEmpty());
    EXPECT_TRUE(desktop->opened.isEmpty());

    answers.respond(QStringLiteral("open-link"),
                    info({{QStringLiteral("link"), QStringLiteral("https://claude.ai/public/artifacts/1")}}),
                    std::nullopt);
    EXPECT_EQ(desktop->opened, QList<QUrl>{QUrl(QStringLiteral("https://claude.ai/public/artifacts/1"))});
}

TEST_F(NoticeDeskTest, ClicksOpenTheApplicationWhereTheyPoint)
{
    store->apply(snapshotOf({agent(QStringLiteral("a1"), Status::ready)}));
    // A reply that comes back without text answers nothing, and opens nothing either.
    answers.respond(QStringLiteral("reply"), info({{QStringLiteral("agent"), QStringLiteral("a1")}}), std::nullopt);
    EXPECT_FALSE(store->wantsMainWindow());
    answers.respond(QStringLiteral("go-to-agent"), info({{QStringLiteral("agent"), QStringLiteral("a1")}}),
                    std::nullopt);
    EXPECT_EQ(store->selectedAgentID(), QStringLiteral("a1"));
    EXPECT_TRUE(store->wantsMainWindow());

    answers.respond(QStringLiteral("default"), info({{QStringLiteral("page"), QStringLiteral("inbox")}}), std::nullopt);
    EXPECT_EQ(store->page.peek(), Page::inbox);

    // "a2" is not in the store, and it is handed on all the same: the answers pass the list as it
    // came, and whoever resumes the agents decides which of them can be.
    answers.respond(QStringLiteral("resume"),
                    info({{QStringLiteral("resume"), QStringList{QStringLiteral("a1"), QStringLiteral("a2")}}}),
                    std::nullopt);
    EXPECT_EQ(resumed, (QStringList{QStringLiteral("a1"), QStringLiteral("a2")}));
    settle();
    EXPECT_TRUE(runner.requests().isEmpty());
}

TEST_F(NoticeDeskTest, AWaitingAgentIsNotifiedWithItsButtonsAndTheAnswerReachesTheRunner)
{
    // As if the user were in another application, where a notice is needed to reach them.
    desktop->active = false;
    Agent a = agent(QStringLiteral("a1"), Status::working);
    store->apply(snapshotOf({a}));
    Question::Input input;
    input.command = QStringLiteral("make <all> & test");
    a.status = Status::needsYou;
    a.permissions = QList<Question>{{QStringLiteral("q9"), QStringLiteral("Bash"), input}};
    // The agent was working in the snapshot before, so this one brings the change to needing the
    // user, along with the question that the buttons answer.
    store->apply(snapshotOf({a}));

    ASSERT_EQ(notifications->posted.size(), 1);
    const platform::Notification &shown = notifications->posted.first();
    // The identifier is "agent." and the agent's id. The same one comes back with the answer below
    // and leads the desk to what it remembers of the notice.
    EXPECT_EQ(shown.identifier, QStringLiteral("agent.a1"));
    EXPECT_EQ(shown.body, QStringLiteral("make <all> & test")) << "plain here; the layer escapes it";
    QStringList keys;
    for (const auto &action : shown.actions)
        keys << action.key;
    EXPECT_EQ(keys, (QStringList{QStringLiteral("allow"), QStringLiteral("always"), QStringLiteral("deny")}));

    // Sent as the notification layer would report a pressed button: the key of the action, and no
    // text. The question's id is not in it, so the q9 in the request must come from what the desk
    // kept.
    emit notifications->answered(QStringLiteral("agent.a1"), QStringLiteral("allow"), std::nullopt);
    const QList<RecordedRequest> requests = sent(1);
    EXPECT_EQ(requests.first().path, QStringLiteral("api/agents/a1/permission"));
    EXPECT_EQ(requests.first().json(), QJsonDocument::fromJson(R"({"id":"q9","decision":"allow"})").object());
}

TEST_F(NoticeDeskTest, AClickOnAUsageLimitWarningOpensTheApplication)
{
    // The Store posts these itself: the desk never saw their texts, but the click is ours.
    emit notifications->answered(QStringLiteral("limit.acc.95"), platform::UserNotifications::clicked, std::nullopt);
    EXPECT_TRUE(store->wantsMainWindow());
    EXPECT_GT(desktop->activations, 0);
    settle();
    EXPECT_TRUE(runner.requests().isEmpty());
}

TEST_F(NoticeDeskTest, TurningToAnotherRunnerWithdrawsTheOldRunnersNotices)
{
    NoticeContent content;
    content.info.insert(QStringLiteral("agent"), QStringLiteral("a1"));
    // Posted straight to the desk, without waiting for `decisions` to find a reason, since only
    // the desk's memory is tested here.
    desk.post(QStringLiteral("agent.a1"), content);
    // A new server id is how the Store shows that it now follows another runner.
    store->setServerID(QUuid::createUuid());
    ASSERT_TRUE(waitUntil([&] { return notifications->withdrawn.contains(QStringLiteral("agent.a1")); }));

    // Its answer, arriving late, goes nowhere.
    emit notifications->answered(QStringLiteral("agent.a1"), QStringLiteral("retry"), std::nullopt);
    // "retry" would normally become an order to the agent, so having no request after this wait
    // means that the answer was dropped.
    settle();
    EXPECT_TRUE(runner.requests().isEmpty());
}

TEST_F(NoticeDeskTest, OnlyTheNewestNoticesAreRemembered)
{
    // The server forgets notices without telling; the desk keeps what the newest need.
    for (qsizetype i = 0; i <= DesktopNoticeDesk::remembered; ++i) {
        NoticeContent content;
        content.info.insert(QStringLiteral("agent"), QStringLiteral("a%1").arg(i));
        desk.post(QStringLiteral("agent.a%1").arg(i), content);
    }
    // The forgotten notice is answered first. If it did send something, that request would be
    // counted too and the size below would be 2.
    emit notifications->answered(QStringLiteral("agent.a0"), QStringLiteral("retry"), std::nullopt);
    emit notifications->answered(QStringLiteral("agent.a%1").arg(DesktopNoticeDesk::remembered),
                                 QStringLiteral("retry"), std::nullopt);
    const QList<RecordedRequest> requests = sent(1);
    settle();
    ASSERT_EQ(runner.requests().size(), 1);
    EXPECT_EQ(requests.first().path, QStringLiteral("api/agents/a%1/order").arg(DesktopNoticeDesk::remembered));
}

class AwakeDriverTest : public StoreTest {
protected:
    AwakeDriverTest()
    {
        // The notice after waking normally waits a while. With no delay it comes with the next
        // queued calls, so a test can also show quickly that none came.
        driver.wakeNoticeDelay = 0ms;
        store->setAwake(&keepAwake);
    }
    // `keepAwake` is destroyed before the Store in the base class, so the Store must stop pointing
    // at it first.
    ~AwakeDriverTest() override { store->setAwake(nullptr); }

    // Applies a whole snapshot: agents left out of the list are gone, and a status that differs
    // from the last call is a change that Awake and the driver can act on.
    void show(QList<Agent> agents)
    {
        store->setPhase(Phase::ready());
        store->apply(snapshotOf(std::move(agents)));
    }

    // The clock of both Awake and the driver, moved by hand. An hour's sleep is an addition here,
    // and the two can't disagree about the time.
    QDateTime now = QDateTime::currentDateTime();
    FakeRunner runner;
    NoHold hold;
    FakeSystem system;
    Awake keepAwake{defaults, hold, [this] { return Awake::runnerOf(*store); }, [this] { return now; }};
    QList<std::pair<QString, NoticeContent>> posted;
    // Declared last because it uses everything above it, and so it is also the first to be
    // destroyed. Its notices go into `posted` and never to a desktop.
    AwakeDriver driver{keepAwake, *store, system,
                       [this](const QString &id, const NoticeContent &content) {
                           posted.append({id, content});
                       },
                       [this] { return now; }};
};

TEST_F(AwakeDriverTest, OnlyASleepOfMoreThanAMinuteIsTold)
{
    driver.start();
    // Someone has to be at work, since the notice is about work that the sleep may have cut off.
    show({agent(QStringLiteral("a1"), Status::working)});
    struct Case {
        qint64 slept; // ms
        bool told;
    };
    // The limit is strict and counted in milliseconds: exactly 60'000 is not told and 60'001 is.
    // The 60'900 case would fail if the time were cut down to whole seconds, as it would then read
    // as 60.
    const Case cases[] = {{50'000, false}, {60'000, false}, {60'001, true}, {60'900, true}, {61'000, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.slept);
        posted.clear();
        // The driver takes the time here and compares it on waking, so the clock has to move
        // between the two calls.
        driver.willSleep();
        now = now.addMSecs(c.slept);
        driver.didWake();
        if (c.told) {
            EXPECT_TRUE(waitUntil([&] { return posted.size() == 1; }));
        } else {
            runQueued(); // a notice would come after this test's zero delay
            EXPECT_TRUE(posted.isEmpty());
        }
    }
}

TEST_F(AwakeDriverTest, AfterALongSleepTellsWhoWasCutOff)
{
    driver.start();
    show({agent(QStringLiteral("a1"), Status::working), agent(QStringLiteral("a2"), Status::working)});
    driver.willSleep();
    now = now.addSecs(61);
    // The news that a2 stopped arrives before the driver hears of the waking. Just the agents that
    // were working before the sleep and no longer are count as cut off, which leaves a1 out.
    show({agent(QStringLiteral("a1"), Status::working), agent(QStringLiteral("a2"), Status::stopped)});
    driver.didWake();
    ASSERT_TRUE(waitUntil([&] { return posted.size() == 1; }));
    const auto &[id, content] = posted.first();
    EXPECT_EQ(id, QStringLiteral("awake.woke"));
    EXPECT_EQ(content.body, QStringLiteral("Se cortó a2.")) << "its shown name";
    EXPECT_EQ(content.info.value(QStringLiteral("resume")).toStringList(), QStringList{QStringLiteral("a2")});
    // The whole list is for the resume button, while this single id is where a click on the notice
    // itself leads.
    EXPECT_EQ(content.info.value(QStringLiteral("agent")), QStringLiteral("a2"));
    EXPECT_EQ(content.category, QStringLiteral("woke"));
}

TEST_F(AwakeDriverTest, AfterASleepThatCutNobodyAsksToCheck)
{
    driver.start();
    // An agent that is still starting counts as working too, which makes the three in the text
    // below.
    show({agent(QStringLiteral("a1"), Status::working), agent(QStringLiteral("a2"), Status::starting),
          agent(QStringLiteral("a3"), Status::working)});
    driver.willSleep();
    now = now.addSecs(3600);
    driver.didWake();
    ASSERT_TRUE(waitUntil([&] { return posted.size() == 1; }));
    const NoticeContent &content = posted.first().second;
    EXPECT_EQ(content.body, QStringLiteral("3 agentes estaban trabajando. Revisa que hayan seguido."));
    // Nobody was cut off, so there is nothing to resume and the notice doesn't take the "woke"
    // category. A click still leads to the first agent that was working.
    EXPECT_FALSE(content.info.contains(QStringLiteral("resume")));
    EXPECT_EQ(content.category, QString());
    EXPECT_EQ(content.info.value(QStringLiteral("agent")), QStringLiteral("a1"));

    keepAwake.setWakeNotice(false);
    driver.willSleep();
    now = now.addSecs(3600);
    driver.didWake();
    runQueued(); // a notice would come after this test's zero delay
    // Still the one from the first sleep: `posted` was not cleared, and the second hour with the
    // setting off added nothing.
    EXPECT_EQ(posted.size(), 1);
}

TEST_F(AwakeDriverTest, TurningTheScreenOffNowAsksTheDesktop)
{
    driver.start();
    // Awake itself only asks. The driver, once started, passes it on to the system, and the count
    // of suspends shows that the screen going dark is not taken for sleep.
    keepAwake.sleepDisplay();
    EXPECT_EQ(system.blanks, 1);
    EXPECT_EQ(system.suspends, 0);
}

TEST_F(AwakeDriverTest, AfterTheWorkItSleepsOnlyWhenTheUserHasBeenAway)
{
    keepAwake.setAfterwards(QStringLiteral("sleepNow"));
    // With no grace period the end of the work is acted on within the same call, so the counts can
    // be read without waiting.
    keepAwake.setGrace(0);
    driver.start();
    // Each call gives one full round from working to ready. Both steps are needed, as it is the
    // end of the work that sets off the action, and an agent that is merely ready ends nothing.
    const auto oneWorkingThenDone = [&] {
        show({agent(QStringLiteral("a1"), Status::working)});
        show({agent(QStringLiteral("a1"), Status::ready)});
    };
    // 100 seconds fall short of the 120 needed, while the 130 set further down are enough.
    system.idle = 100; // two minutes are the least
    oneWorkingThenDone();
    EXPECT_EQ(system.suspends, 0);
    system.idle = std::nullopt; // unknown: never
    oneWorkingThenDone();
    EXPECT_EQ(system.suspends, 0);
    system.idle = 130;
    oneWorkingThenDone();
    EXPECT_EQ(system.suspends, 1);

    keepAwake.setAfterwards(QStringLiteral("notify"));
    oneWorkingThenDone();
    // Exactly one also tells that the rounds before, set to sleep, posted no notice of their own.
    ASSERT_EQ(posted.size(), 1);
    EXPECT_EQ(posted.first().first, QStringLiteral("awake.done"));
    EXPECT_EQ(posted.first().second.body, QStringLiteral("El equipo ya puede dormir."));
}

TEST_F(AwakeDriverTest, ResumesOnlyAgentsThatAreNotLive)
{
    // Set here and not in the fixture because this is the one test of the class that sends
    // anything to the fake runner.
    store->setEndpoint(runner.endpoint());
    show({agent(QStringLiteral("a1"), Status::working), agent(QStringLiteral("a2"), Status::stopped)});
    // One of each kind: a1 is working and must be left alone, a2 has stopped and is restarted, and
    // "gone" is not in the store and is passed over.
    driver.resume({QStringLiteral("a1"), QStringLiteral("a2"), QStringLiteral("gone")});
    ASSERT_TRUE(waitUntil([&] { return !runner.requests().isEmpty(); }));
    // Waits until everything sent has been answered, so that a second restart would be seen by the
    // count that follows.
    ASSERT_TRUE(runner.waitForAnswers());
    ASSERT_EQ(runner.requests().size(), 1);
    EXPECT_EQ(runner.requests().first().path, QStringLiteral("api/agents/a2/restart"));
}

} // namespace
