/*
 * Drives Notices through sequences of snapshots and checks which notices reach the desk, when, and
 * which are withdrawn. Each step puts a snapshot into a BoardState, and if that reports a change
 * the changed agents go to Notices::observe together with the selection and whether the board is
 * shown. Notices delivers through FakeDesk, which only records, and sets its delays on FakeClock,
 * so a test has to advance the clock before a gathered or confirmed notice can appear. An agent's
 * first snapshot only sets its starting point, which is why tests show an agent once before the
 * change they are about. The last test runs the real clock instead.
 */
#include "awake/Notices.h"
#include "link/Snapshot.h"
#include "platform/Defaults.h"
#include "store/BoardState.h"
#include "support/Wait.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

using namespace corvane;
using namespace std::chrono_literals;
using corvane::test::waitUntil;

namespace {

// A clock that moves only when the test says so.
class FakeClock final : public NoticeClock {
public:
    // Any fixed moment would do, as the tests look at differences; an afternoon start keeps the
    // few seconds they advance well within one day.
    QDateTime time = QDateTime(QDate(2026, 3, 10), QTime(14, 0));

    QDateTime now() const override { return time; }
    // The due time is fixed when the delay is set, counted from the fake present. Tickets start at
    // 1 and grow, so they also record the order in which delays were set.
    Ticket after(std::chrono::milliseconds delay, std::function<void()> fire) override
    {
        m_due.emplace(++m_last, Pending{time.addMSecs(delay.count()), std::move(fire)});
        return m_last;
    }
    // Erasing by key does nothing when the ticket has already fired, was cancelled before or was
    // never given out, so callers need not keep track of that.
    void cancel(Ticket ticket) override { m_due.erase(ticket); }

    // Runs due delays one by one in order of time, not of creation, and looks through the map
    // afresh after each, because a callback may set or cancel others. A delay set by a callback
    // still runs in this same call if it falls due by the end of the step.
    void advance(std::chrono::milliseconds step)
    {
        const QDateTime end = time.addMSecs(step.count());
        for (;;) {
            auto next = m_due.end();
            for (auto it = m_due.begin(); it != m_due.end(); ++it) {
                // The end counts as due, so a 3 s delay fires after 2 s, 999 ms and 1 ms. The
                // strict comparison leaves the first one found in place on a tie, and as the map
                // is ordered by ticket, that is the one set first.
                if (it->second.at <= end && (next == m_due.end() || it->second.at < next->second.at))
                    next = it;
            }
            if (next == m_due.end())
                break;
            // The callback must see its own due time as the present. If the clock jumped straight
            // to the end, a delay set inside the callback would be counted from too late a moment.
            time = next->second.at;
            // Moved out and erased before it is called: the callback may change the map, and
            // cancelling its own ticket would otherwise destroy the function while it runs.
            auto fire = std::move(next->second.fire);
            m_due.erase(next);
            fire();
        }
        // Covers what is left after the last due delay, or the whole step if none was due.
        time = end;
    }

private:
    struct Pending {
        QDateTime at;
        std::function<void()> fire;
    };
    std::map<Ticket, Pending> m_due;
    Ticket m_last = 0;
};

// Withdrawing leaves the delivered list alone, so both lists are full histories and not a picture
// of what is on screen. The public fields are switches that a test may flip between steps.
class FakeDesk final : public NoticeDesk {
public:
    bool service = true;
    bool front = false;
    QString runnerName;
    QList<Notice> delivered;
    QStringList withdrawn;

    bool available() const override { return service; }
    bool inFront() const override { return front; }
    QString runner() const override { return runnerName; }
    void deliver(const Notice &notice) override { delivered << notice; }
    void withdraw(const QString &identifier) override { withdrawn << identifier; }
};

// Without asks, permissions stays unset, which is what separates a bare wait, confirmed after a
// delay, from a question, told at once.
Agent agent(const char *id, Status status, bool asks = false)
{
    Agent value;
    value.id = QString::fromLatin1(id);
    value.projectId = QStringLiteral("p");
    value.status = status;
    if (asks)
        value.permissions = QList<Question>{Question{QStringLiteral("q1"), QStringLiteral("Bash"), std::nullopt}};
    return value;
}

class NoticesTest : public ::testing::Test {
protected:
    // The defaults are shared by the whole process, so each test points them at a file in its own
    // temporary directory; otherwise a preference set by one test would reach the next. The
    // directory already exists here, since members are constructed before this body runs.
    NoticesTest() { defaults().useFile(m_dir.filePath(QStringLiteral("defaults.ini"))); }

    static platform::Defaults &defaults() { return platform::Defaults::shared(); }

    // The runner's next snapshot: the notices look at the agents it changed, as the board found them.
    void step(QList<Agent> agents)
    {
        Snapshot next;
        next.agents = std::move(agents);
        // The project is the same in each snapshot, so the differences between steps come from the
        // agents alone.
        Project &project = next.projects.emplace_back();
        project.id = QStringLiteral("p");
        project.name = QStringLiteral("Tienda");
        project.path = QStringLiteral("/src/tienda");
        project.isGit = true;
        // A snapshot that changes nothing never reaches observe. The selection and boardShown are
        // taken as they stand now, so a test sets them before the step they should affect.
        if (m_board.replace(std::move(next)))
            notices.observe(m_board.changedAgents(), m_board.snapshot().peek(), selected, boardShown);
    }

    // Kind and identifier are joined in one string, so comparing lists also checks the order and
    // number of deliveries. The form must match shown(), which builds the expected side.
    QStringList kinds() const
    {
        QStringList list;
        for (const Notice &notice : desk.delivered)
            list << QString::number(int(notice.kind)) + u' ' + notice.identifier;
        return list;
    }

    // Fits only notices about one agent, with identifiers such as "agent.a"; a digest has an
    // identifier beginning with "finished." and is checked by its fields.
    static QString shown(Notice::Kind kind, const char *id)
    {
        return QString::number(int(kind)) + QStringLiteral(" agent.") + QString::fromLatin1(id);
    }

    FakeClock clock;
    FakeDesk desk;
    std::optional<QString> selected;
    bool boardShown = true;
    // Declared after the desk and the clock it works with, so that they exist before it and
    // outlive it. The last argument gives it the agents as they are at the time of the call, which
    // a delayed notice needs.
    Notices notices{defaults(), desk, clock, [this] { return m_board.snapshot().peek().agents; }};

private:
    QTemporaryDir m_dir;
    BoardState m_board;
};

TEST_F(NoticesTest, AgentsSeenForTheFirstTimeRaiseNothing)
{
    step({agent("a", Status::working), agent("b", Status::error), agent("c", Status::needsYou, true)});
    // Agent d appears already failed. With no earlier status to compare, that is not a change to
    // tell.
    step({agent("a", Status::working), agent("b", Status::error), agent("c", Status::needsYou, true),
          agent("d", Status::error)});
    clock.advance(10s);
    EXPECT_TRUE(desk.delivered.isEmpty());
    // The agent was already working when first seen, so the start of its turn is unknown and none
    // is invented.
    EXPECT_FALSE(notices.turnStarted(QStringLiteral("a")));
}

TEST_F(NoticesTest, AQuestionIsAskedAtOnceAndWithdrawnWhenAnswered)
{
    step({agent("a", Status::working)});
    step({agent("a", Status::needsYou, true)});
    // The clock has not moved since the step, so a question waits for no delay.
    EXPECT_EQ(kinds(), QStringList{shown(Notice::Kind::waiting, "a")});
    EXPECT_EQ(desk.delivered.first().turns.first().project, u"Tienda");
    EXPECT_TRUE(notices.isAsking(QStringLiteral("a")));

    step({agent("a", Status::working)});
    EXPECT_EQ(desk.withdrawn, QStringList{QStringLiteral("agent.a")});
    EXPECT_FALSE(notices.isAsking(QStringLiteral("a")));

    // A failure notice is not withdrawn when the agent moves on.
    step({agent("a", Status::error)});
    step({agent("a", Status::starting)});
    // The one withdrawal is that of the answered question; the count would be 2 if the failure had
    // been taken back too.
    EXPECT_EQ(desk.withdrawn.size(), 1);
}

TEST_F(NoticesTest, AWaitWithoutQuestionsIsConfirmedThreeSecondsLater)
{
    step({agent("a", Status::working), agent("b", Status::working)});
    step({agent("a", Status::needsYou), agent("b", Status::needsYou)});
    EXPECT_TRUE(notices.isConfirming(QStringLiteral("a")));
    clock.advance(2s);
    // Two seconds into the confirmation, a goes back to work, which drops its wait, and b gains a
    // question. The question neither triggers a notice at once nor restarts the delay: 2 s + 999
    // ms is still silent and the next millisecond completes the 3 s.
    step({agent("a", Status::working), agent("b", Status::needsYou, true)});
    EXPECT_FALSE(notices.isConfirming(QStringLiteral("a")));
    clock.advance(999ms);
    EXPECT_TRUE(desk.delivered.isEmpty());
    clock.advance(1ms);
    // Built from the agent as it is when the delay ends, with its new question.
    ASSERT_EQ(kinds(), QStringList{shown(Notice::Kind::waiting, "b")});
    EXPECT_TRUE(desk.delivered.first().turns.first().agent.permissions);
    EXPECT_FALSE(notices.isConfirming(QStringLiteral("b")));
}

TEST_F(NoticesTest, FinishedTurnsAreGatheredUntilAQuietSpell)
{
    // Starting comes first so that the move to working is observed and the start of each turn is
    // known; the lengths below depend on it.
    step({agent("a", Status::starting), agent("b", Status::starting), agent("c", Status::starting)});
    step({agent("a", Status::working), agent("b", Status::working), agent("c", Status::working)});
    step({agent("a", Status::ready), agent("b", Status::working), agent("c", Status::working)});
    clock.advance(2s);
    step({agent("a", Status::ready), agent("b", Status::ready), agent("c", Status::working)});
    clock.advance(2s);
    step({agent("a", Status::ready), agent("b", Status::ready), agent("c", Status::ready)});
    // Each finished turn restarts the 2.5 s of quiet. The turns end at 0, 2 and 4 s, so the digest
    // is due at 6.5 s and not at 2.5.
    clock.advance(2499ms);
    EXPECT_TRUE(desk.delivered.isEmpty());
    clock.advance(1ms);
    ASSERT_EQ(desk.delivered.size(), 1);
    const Notice &digest = desk.delivered.first();
    EXPECT_EQ(digest.kind, Notice::Kind::digest);
    EXPECT_TRUE(digest.identifier.startsWith(u"finished."));
    ASSERT_EQ(digest.turns.size(), 3);
    // All three began working at 0 s, so the lengths in whole seconds are 0 for the first to
    // finish and 4 for the last.
    EXPECT_EQ(digest.turns.at(0).took, 0);
    EXPECT_EQ(digest.turns.at(2).took, 4);
    EXPECT_TRUE(notices.gathering().isEmpty());
}

TEST_F(NoticesTest, WhatHappensWithinTheGatheringReplacesTheFinishedTurn)
{
    struct Case {
        const char *name;
        Status then;
        QStringList expected;
    };
    const Case cases[] = {
        {"back to work", Status::working, {}},
        {"failed", Status::error, {shown(Notice::Kind::failed, "a")}},
        {"asks", Status::needsYou, {}}, // a wait without questions is still being confirmed
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        desk.delivered.clear();
        step({agent("a", Status::working)});
        step({agent("a", Status::ready)});
        clock.advance(1s);
        step({agent("a", c.then)});
        // Now 3 s after the turn finished, past the 2.5 s of quiet, but only 2 s after the second
        // change, short of the 3 s that confirm a bare wait. A longer step would let the "asks"
        // case deliver.
        clock.advance(2s);
        EXPECT_EQ(kinds(), c.expected);
        EXPECT_TRUE(notices.gathering().isEmpty());
        // Removing the agent makes the next case meet it as new and drops any wait still being
        // confirmed; the clock then moves past both delays so that none runs into the next case.
        step({});
        clock.advance(5s);
    }
}

TEST_F(NoticesTest, ATurnInterruptedByAQuestionKeepsItsStart)
{
    step({agent("a", Status::starting)});
    step({agent("a", Status::working)});
    clock.advance(10s);
    step({agent("a", Status::needsYou, true)});
    clock.advance(10s);
    step({agent("a", Status::working)});
    clock.advance(10s);
    step({agent("a", Status::ready)});
    clock.advance(3s);
    ASSERT_EQ(kinds().last(), shown(Notice::Kind::finished, "a"));
    // 10 s of work, 10 s of waiting and 10 s of work make 30: the wait counts, and returning to
    // work does not begin a new turn.
    EXPECT_EQ(desk.delivered.last().turns.first().took, 30);
    EXPECT_FALSE(notices.turnStarted(QStringLiteral("a")));
}

TEST_F(NoticesTest, WhichFinishedTurnsAreAnnounced)
{
    struct Case {
        const char *name;
        Status from;
        std::optional<bool> atLimit;
        double minTurn;
        bool notifyError;
        QStringList expected;
    };
    // Only leaving working ends a turn, so becoming ready from starting or running tells nothing.
    // Reaching the limit counts as a failure for the settings: with failures muted, the same turn
    // is told as simply finished.
    const Case cases[] = {
        {"from starting", Status::starting, {}, 0, true, {}},
        {"from running", Status::running, {}, 0, true, {}},
        {"a turn of 10 s under a 30 s minimum", Status::working, {}, 30, true, {}},
        // A minimum that is none of the pane's choices reads as its default, "Todos", as the pane shows it.
        {"a turn of 10 s under a stored 45 s", Status::working, {}, 45, true, {shown(Notice::Kind::finished, "a")}},
        {"at its limit", Status::working, true, 0, true, {shown(Notice::Kind::atLimit, "a")}},
        {"at its limit, failures muted", Status::working, true, 0, false, {shown(Notice::Kind::finished, "a")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        desk.delivered.clear();
        // Both preferences outlive a pass of the loop, so each case sets both and does not inherit
        // from the one before.
        defaults().setNumber(QStringLiteral("notifyMinTurn"), c.minTurn);
        defaults().setBoolean(QStringLiteral("notifyError"), c.notifyError);
        // An exited agent is a neutral point between cases: the previous one left it ready, and
        // the next status must arrive as a fresh change.
        step({agent("a", Status::exited)});
        step({agent("a", c.from)});
        clock.advance(10s);
        Agent done = agent("a", Status::ready);
        done.atLimit = c.atLimit;
        step({done});
        clock.advance(3s);
        EXPECT_EQ(kinds(), c.expected);
    }
}

// The notices look only at the agents a snapshot changed: agents that reorder, come or go meanwhile,
// and many that stay as they were, change nothing of what is told.
TEST_F(NoticesTest, WhatIsToldDependsOnlyOnTheAgentsThatChanged)
{
    using Board = QList<std::pair<const char *, Status>>;
    struct Case {
        const char *name;
        QList<Board> snapshots;
        QStringList expected;
    };
    const auto w = Status::working;
    // The idle agents share one name here and get their position added below. As x comes first in
    // both boards, they become ocioso1 to ocioso40 each time, so they remain the same agents and
    // only x changes.
    const auto many = [](Board board) {
        for (int i = 0; i < 40; ++i)
            board.append({"ocioso", Status::ready});
        return board;
    };
    // In the second case n arrives already failed and is met for the first time, so only a is
    // told. In the third, b leaves after a has finished, and a's gathered turn must survive that
    // snapshot.
    const QList<Case> cases{
        {"reordered as one fails",
         {{{"a", w}, {"b", w}, {"c", w}}, {{"c", w}, {"b", Status::error}, {"a", w}}},
         {shown(Notice::Kind::failed, "b")}},
        {"one comes failed as another fails",
         {{{"a", w}, {"b", w}}, {{"a", Status::error}, {"n", Status::error}, {"b", w}}},
         {shown(Notice::Kind::failed, "a")}},
        {"one goes as another finishes",
         {{{"a", w}, {"b", w}}, {{"b", w}, {"a", Status::ready}}, {{"a", Status::ready}}},
         {shown(Notice::Kind::finished, "a")}},
        {"an unchanged snapshot between",
         {{{"a", w}}, {{"a", w}}, {{"a", Status::error}}},
         {shown(Notice::Kind::failed, "a")}},
        {"one of many finishes",
         {many({{"x", w}}), many({{"x", Status::ready}})},
         {shown(Notice::Kind::finished, "x")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        desk.delivered.clear();
        for (const Board &board : c.snapshots) {
            QList<Agent> agents;
            for (const auto &[id, status] : board) {
                Agent one = agent(id, status);
                // Distinct records for the many alike agents.
                if (one.id == QLatin1String("ocioso"))
                    one.id += QString::number(agents.size());
                agents.append(one);
            }
            step(agents);
        }
        clock.advance(5s);
        EXPECT_EQ(kinds(), c.expected);
        // The cases reuse ids, so the board is emptied for the next one to begin with agents not
        // seen before.
        step({});
    }
}

TEST_F(NoticesTest, InFrontTheUserIsNotToldWhatTheyCanSee)
{
    desk.front = true;
    step({agent("a", Status::working), agent("b", Status::working)});
    step({agent("a", Status::error), agent("b", Status::needsYou, true)});
    EXPECT_TRUE(desk.delivered.isEmpty());

    // Off by default, which is why the failure and the question above stayed silent. Once on, only
    // the selected agent on a visible board is held back, so b is told and a is not.
    defaults().setBoolean(QStringLiteral("notifyInFront"), true);
    selected = QStringLiteral("a");
    step({agent("a", Status::working), agent("b", Status::working)});
    step({agent("a", Status::error), agent("b", Status::error)});
    EXPECT_EQ(kinds(), QStringList{shown(Notice::Kind::failed, "b")});

    // The selection is still a, but with the board hidden the user cannot see it, so its failure
    // is told.
    boardShown = false;
    step({agent("a", Status::working), agent("b", Status::error)});
    step({agent("a", Status::error), agent("b", Status::error)});
    EXPECT_EQ(kinds().last(), shown(Notice::Kind::failed, "a"));
}

TEST_F(NoticesTest, ForgetsAgentsThatGoAndAgentsTheUserLookedAt)
{
    step({agent("a", Status::working), agent("b", Status::working)});
    step({agent("a", Status::needsYou), agent("b", Status::needsYou, true)});
    notices.clear(QStringLiteral("b"));
    EXPECT_FALSE(notices.isAsking(QStringLiteral("b")));
    EXPECT_EQ(desk.withdrawn, QStringList{QStringLiteral("agent.b")});

    step({});
    EXPECT_FALSE(notices.isConfirming(QStringLiteral("a")));
    QStringList withdrawn = desk.withdrawn;
    withdrawn.sort();
    // Agent b is withdrawn twice, by clear() and again when it goes, and a once although nothing
    // was delivered for it: withdrawing does not depend on an earlier delivery. The list is sorted
    // so that the order within one snapshot does not matter.
    EXPECT_EQ(withdrawn,
              (QStringList{QStringLiteral("agent.a"), QStringLiteral("agent.b"), QStringLiteral("agent.b")}));
    clock.advance(5s);
    // The one delivery is b's question; a's confirmation would have ended within these 5 s had it
    // not been dropped.
    EXPECT_EQ(desk.delivered.size(), 1);
}

TEST_F(NoticesTest, TurningToAnotherRunnerDropsWhatWasKeptOfTheOldOne)
{
    step({agent("a", Status::working), agent("b", Status::working), agent("c", Status::working)});
    step({agent("a", Status::ready), agent("b", Status::needsYou), agent("c", Status::working)});
    // Both must be pending before the switch, or the silence checked below would prove nothing.
    ASSERT_EQ(notices.gathering().size(), 1);
    ASSERT_TRUE(notices.isConfirming(QStringLiteral("b")));

    // Agents of the new runner may carry the same ids: nothing of the old one is told as theirs.
    desk.runnerName = QStringLiteral("other");
    // No snapshot follows the change of name, so it has to be noticed when the delays come due, at
    // 2.5 and 3 s.
    clock.advance(5s);
    EXPECT_TRUE(desk.delivered.isEmpty());
    EXPECT_TRUE(notices.gathering().isEmpty());
    EXPECT_FALSE(notices.turnStarted(QStringLiteral("c")));
}

TEST_F(NoticesTest, WithoutANotificationServiceTheBookkeepingGoesOn)
{
    desk.service = false;
    step({agent("a", Status::starting)});
    step({agent("a", Status::working)});
    EXPECT_TRUE(notices.turnStarted(QStringLiteral("a")));
    // The question is asked and then ends with the turn, yet neither a delivery nor a withdrawal
    // reaches the desk, while the turn's start is still kept and then dropped as usual.
    step({agent("a", Status::needsYou, true)});
    step({agent("a", Status::ready)});
    clock.advance(5s);
    EXPECT_TRUE(desk.delivered.isEmpty());
    EXPECT_TRUE(desk.withdrawn.isEmpty());
    EXPECT_FALSE(notices.turnStarted(QStringLiteral("a")));
}

TEST(SystemNoticeClockTest, ADelayFiresOnceUnlessCancelled)
{
    SystemNoticeClock clock;
    QStringList fired;
    clock.after(5ms, [&fired] { fired << QStringLiteral("kept"); });
    const NoticeClock::Ticket dropped = clock.after(1ms, [&fired] { fired << QStringLiteral("dropped"); });
    clock.cancel(dropped);
    // A ticket that was never given out must be ignored, and so must not disturb the delay that is
    // still pending.
    clock.cancel(dropped + 100);
    // The cancelled delay was due first: had it stayed, it would have fired before the kept one.
    ASSERT_TRUE(waitUntil([&] { return !fired.isEmpty(); }));
    EXPECT_EQ(fired, QStringList{QStringLiteral("kept")});
}

} // namespace
