#include "StoreFixture.h"

#include "platform/Defaults.h"
#include "support/Wait.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>

using namespace corvane;
using namespace corvane::test;

namespace {

const QString a1 = QStringLiteral("a1");
const QString a2 = QStringLiteral("a2");

} // namespace

class ApplyTest : public StoreTest {
protected:
    // Applies one snapshot per status, for a single agent a1.
    void run(std::initializer_list<Status> statuses)
    {
        // The statuses are applied one after another, so the Store sees them as successive changes
        // of a1. Any other agent on the board vanishes with the first of them, because these
        // snapshots hold a1 alone.
        for (Status status : statuses)
            store->apply(snapshotOf({agent(a1, status)}));
    }
};

TEST_F(ApplyTest, ArchivedAgentsLeaveTheBoardAndTheirSelection)
{
    store->apply(snapshotOf({agent(a1, Status::ready), agent(a2, Status::working)}));
    store->setSelectedAgentID(a1);

    // The agent is still delivered, with its flag set, rather than left out. That is what moves it
    // to the archived list instead of making it simply vanish.
    Agent archivedOne = agent(a1, Status::ready);
    archivedOne.archived = true;
    store->apply(snapshotOf({archivedOne, agent(a2, Status::working)}));

    // The size is asserted before first() is called, since first() on an empty list is invalid.
    ASSERT_EQ(store->archived.peek().size(), 1);
    EXPECT_EQ(store->archived.peek().first().id, a1);
    ASSERT_EQ(store->snapshot.peek().agents.size(), 1);
    EXPECT_EQ(store->snapshot.peek().agents.first().id, a2);
    EXPECT_EQ(store->selectedAgentID(), std::nullopt);
    EXPECT_EQ(store->phase.peek(), Phase::ready());
}

TEST_F(ApplyTest, AnUnchangedSnapshotRefreshesNothingDerived)
{
    const Snapshot state = snapshotOf({agent(a1, Status::needsYou)});
    store->apply(state);
    // The first apply moves these counters itself, so their values afterwards are the baseline for
    // the second one.
    const int observed = notices.observed;
    const int refreshes = awake.refreshes;
    const int badgeSets = badge->sets;

    bool notified = false;
    // Reading with get() inside track() ties the callback to both values, while the other checks
    // use peek(). The handle stays in scope across the second apply.
    const TrackingHandle reading = track([&] { (void)store->snapshot.get(), (void)store->phase.get(); },
                                         [&] { notified = true; });
    store->apply(state);

    EXPECT_FALSE(notified);
    EXPECT_EQ(notices.observed, observed);
    EXPECT_EQ(awake.refreshes, refreshes);
    EXPECT_EQ(badge->sets, badgeSets);
}

TEST_F(ApplyTest, TurnTimingsFollowStatusSequences)
{
    // The three flags say whether a1 should have an entry in turnStarted, turnTook and statusSince
    // after the last status. For ready, working, ready, the start is gone again, the length is
    // known and the time of the last change is recorded.
    struct Case {
        const char *name;
        std::initializer_list<Status> statuses;
        bool started;
        bool took;
        bool since;
    };
    // A length needs a start the Store witnessed: an agent first seen as working has none, so its
    // ready yields a change time but no length. A first sight is not a change either, which is why
    // ready, ready leaves no entry at all.
    const Case cases[] = {
        {"first seen working, then ready: no turn length", {Status::working, Status::ready}, false, false, true},
        {"a whole turn", {Status::ready, Status::working, Status::ready}, false, true, true},
        {"a new turn forgets the last length",
         {Status::ready, Status::working, Status::ready, Status::working},
         true,
         false,
         true},
        {"a wait does not end the turn",
         {Status::ready, Status::working, Status::needsYou, Status::working},
         true,
         false,
         true},
        {"no change, no entry", {Status::ready, Status::ready}, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        store->apply(Snapshot{}); // the next agent is seen for the first time
        run(c.statuses);
        EXPECT_EQ(store->turnStarted().contains(a1), c.started);
        EXPECT_EQ(store->turnTook().contains(a1), c.took);
        EXPECT_EQ(store->statusSince().contains(a1), c.since);
    }
}

TEST_F(ApplyTest, ATurnLengthIncludesTheWaitForTheUser)
{
    run({Status::ready, Status::working});
    // The start has to be read while the turn is running, because its entry is removed when the
    // turn ends.
    const QDateTime started = store->turnStarted().value(a1);
    run({Status::needsYou});
    // The wait for the user lasts long enough that a turn counted from the return to work would
    // come out shorter than the one checked below.
    ASSERT_TRUE(waitUntil([&] { return started.msecsTo(QDateTime::currentDateTimeUtc()) >= 30; }));
    run({Status::working});
    EXPECT_EQ(store->turnStarted().value(a1), started);
    run({Status::ready});
    // The length is in seconds, so the 30 ms waited for above give the lower bound of 0.03.
    EXPECT_GE(store->turnTook().value(a1), 0.03);
}

TEST_F(ApplyTest, FinishedTurnsAreUnseenUnlessTheUserWasLooking)
{
    struct Case {
        const char *name;
        Status from;
        bool active;
        Page page;
        bool selected;
        bool atLimit;
        bool unseen;
    };
    // Agent a1 goes from the given status to ready in every row. The result counts as seen when
    // the desktop is active, the board is showing and a1 is selected; a stop at the limit, or a
    // ready that does not follow working, leaves nothing unseen in the first place.
    const Case cases[] = {
        {"in the background", Status::working, false, Page::board, true, false, true},
        {"selected on the board", Status::working, true, Page::board, true, false, false},
        {"not selected", Status::working, true, Page::board, false, false, true},
        {"selected, on another page", Status::working, true, Page::inbox, true, false, true},
        {"stopped by its limit", Status::working, false, Page::board, false, true, false},
        {"ready after starting", Status::starting, false, Page::board, false, false, false},
        {"ready after waiting", Status::needsYou, false, Page::board, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The Store is kept between cases, so the marks of the previous one are cleared here, and
        // the empty snapshot makes a1 a newcomer again.
        store->markAllSeen();
        store->apply(Snapshot{});
        store->apply(snapshotOf({agent(a1, c.from), agent(a2, Status::ready)}));
        // The selection is made after the snapshot that brings in both agents, and a2 takes it
        // when a1 should not have it.
        store->setSelectedAgentID(c.selected ? a1 : a2);
        store->setPage(c.page);
        desktop->active = c.active;
        Agent done = agent(a1, Status::ready);
        if (c.atLimit)
            done.atLimit = true;
        store->apply(snapshotOf({done, agent(a2, Status::ready)}));
        EXPECT_EQ(store->unseen().contains(a1), c.unseen);
    }
}

TEST_F(ApplyTest, UnseenResultsArePersistedAndDroppedWithTheirAgent)
{
    desktop->active = false;
    run({Status::working, Status::ready});
    EXPECT_EQ(defaults.stringList(QStringLiteral("unseenResults")), QStringList{a1});

    run({Status::working}); // a new turn takes the result back
    EXPECT_TRUE(store->unseen().isEmpty());

    run({Status::ready});
    store->apply(snapshotOf({agent(a2, Status::ready)}));
    EXPECT_TRUE(store->unseen().isEmpty());
    EXPECT_EQ(defaults.stringList(QStringLiteral("unseenResults")), QStringList());

    // Its agent goes while another one stays.
    store->apply(snapshotOf({agent(a1, Status::working), agent(a2, Status::ready)}));
    store->apply(snapshotOf({agent(a1, Status::ready), agent(a2, Status::ready)}));
    // This must hold first, or the empty set checked below would not show that the mark went with
    // its agent.
    ASSERT_EQ(store->unseen(), QSet<QString>{a1});
    store->apply(snapshotOf({agent(a2, Status::ready)}));
    EXPECT_TRUE(store->unseen().isEmpty());
}

// Each write of the settings file replaces it and flushes it to disk: results that come in a burst
// of finished turns reach it about once a second, and the last of them once the Store goes away.
TEST_F(ApplyTest, UnseenResultsReachTheFileAboutOnceASecondAndAllBeforeTheStoreGoes)
{
    // With the desktop inactive every finished turn counts as unseen, so the list grows each time.
    desktop->active = false;
    const QString file = defaults.fileName();
    // The line of the results in the file as it is on disk now.
    const auto onDisk = [&file] {
        // The file is opened afresh on every call, to see what was really written and not what the
        // settings hold in memory. A missing file or line gives an empty string.
        QFile ini(file);
        if (!ini.open(QIODevice::ReadOnly))
            return QString();
        for (const QByteArray &line : ini.readAll().split('\n'))
            if (line.startsWith("unseenResults="))
                return QString::fromUtf8(line);
        return QString();
    };
    // Agents t0…tn, each finishing its first turn in turn: the results grow by one a turn.
    QList<Agent> agents;
    const auto finishTurn = [&] {
        // The size is taken before the append, so the ids start at t0 and the twentieth is t19.
        agents.append(agent(QStringLiteral("t%1").arg(agents.size()), Status::working));
        store->apply(snapshotOf(agents));
        agents.last().status = Status::ready;
        store->apply(snapshotOf(agents));
    };

    QElapsedTimer clock;
    clock.start();
    // Every turn adds an id, so two writes from different turns differ in this line and the number
    // of distinct lines tells how often the file was seen rewritten.
    QSet<QString> written;
    for (int turn = 0; turn < 20; ++turn) {
        finishTurn();
        QCoreApplication::processEvents(); // the turn in which the settings would write themselves
        if (const QString line = onDisk(); !line.isEmpty())
            written.insert(line);
    }
    EXPECT_EQ(store->unseen().size(), 20);
    EXPECT_EQ(defaults.stringList(QStringLiteral("unseenResults")).size(), 20);
    // The allowance follows the time really spent, so a slow machine does not fail the test: 400
    // ms allow one version, 2300 ms allow three.
    EXPECT_LE(written.size(), 1 + clock.elapsed() / 1000) << "the file was rewritten at every turn";

    // One more result right before the Store is destroyed must not be lost. The twenty-one ids t0
    // to t20 are separated by twenty commas.
    finishTurn();
    store.reset();
    EXPECT_EQ(onDisk().count(QLatin1Char(',')), 20) << qPrintable(onDisk());
    EXPECT_TRUE(onDisk().contains(QStringLiteral("t20")));
}

TEST_F(ApplyTest, WaitingNoticeOnlyWhenTheUserIsNotLooking)
{
    store->setCanvas(&canvas, &canvas);
    canvas.onScreen = {a1};
    run({Status::working, Status::needsYou});
    EXPECT_EQ(store->waitingNotice.peek(), std::nullopt);

    store->setPage(Page::inbox);
    // Starting from working again makes the wait a new change. The canvas still lists a1 as on
    // screen, but with the inbox showing that no longer counts as looking.
    run({Status::working, Status::needsYou});
    EXPECT_EQ(store->waitingNotice.peek(), a1);

    run({Status::working});
    EXPECT_EQ(store->waitingNotice.peek(), std::nullopt);
}

TEST_F(ApplyTest, VanishedProjectsAndFoldersClearTheirFilters)
{
    store->apply(
        snapshotOf({}, {project(QStringLiteral("p1"), {QStringLiteral("web")}), project(QStringLiteral("p2"))}));
    store->setProjectFilter(QStringLiteral("p1"));
    store->setFolderFilter(QStringLiteral("web"));

    // Project p1 stays while its folder web is replaced by api, so the folder filter alone is
    // cleared.
    store->apply(
        snapshotOf({}, {project(QStringLiteral("p1"), {QStringLiteral("api")}), project(QStringLiteral("p2"))}));
    EXPECT_EQ(store->projectFilter.peek(), QStringLiteral("p1"));
    EXPECT_EQ(store->folderFilter.peek(), std::nullopt);

    // A valid folder filter is set again, so that the loss of p1 has both filters to clear.
    store->setFolderFilter(QStringLiteral("api"));
    store->apply(snapshotOf({}, {project(QStringLiteral("p2"))}));
    EXPECT_EQ(store->projectFilter.peek(), std::nullopt);
    EXPECT_EQ(store->folderFilter.peek(), std::nullopt);
}

TEST_F(ApplyTest, BadgeCountsWaitingAndOptionallyFreshResults)
{
    QList<Agent> agents{agent(QStringLiteral("w1"), Status::needsYou), agent(QStringLiteral("w2"), Status::needsYou)};
    for (const char *id : {"r1", "r2", "r3"})
        agents.append(agent(QString::fromLatin1(id), Status::ready));
    // The saved results are written before the restart, so that the new Store starts out with
    // three unseen ones.
    defaults.setStringList(QStringLiteral("unseenResults"),
                           {QStringLiteral("r1"), QStringLiteral("r2"), QStringLiteral("r3")});
    restart().apply(snapshotOf(agents));
    EXPECT_EQ(badge->shown, QStringLiteral("2"));

    defaults.setBoolean(QStringLiteral("dockCountsResults"), true);
    // The setting is changed behind the Store's back, so the badge is refreshed by hand: two
    // waiting agents plus three unseen results make 5.
    store->refreshDockBadge();
    EXPECT_EQ(badge->shown, QStringLiteral("5"));

    store->markAllSeen();
    store->apply(snapshotOf({agent(QStringLiteral("r1"), Status::ready)}));
    // With nothing to count the badge is removed, not shown as 0.
    EXPECT_EQ(badge->shown, std::nullopt);
}

TEST_F(ApplyTest, ChangedSnapshotsReachNoticesAndKeepAwake)
{
    run({Status::working});
    run({Status::ready});
    EXPECT_EQ(notices.observed, 2);
    EXPECT_EQ(awake.refreshes, 2);
}

TEST_F(ApplyTest, CardFacesKeepTheTerminalForAgentsBeforeTheChoiceExisted)
{
    Agent shell = agent(QStringLiteral("s1"), Status::running);
    shell.kind = Agent::Kind::shell;
    store->apply(snapshotOf({agent(a1, Status::ready), shell}));
    EXPECT_TRUE(defaults.boolean(QStringLiteral("cardFacesIntroduced"), false));
    // The first snapshot pinned a1 to the terminal, while a2 was not in it and follows the
    // default, even when that changes later.
    EXPECT_EQ(store->face(agent(a1, Status::ready)), CardFace::terminal);
    EXPECT_EQ(store->face(agent(a2, Status::ready)), CardFace::visual); // came later: the default face

    defaults.setString(QStringLiteral("defaultFace"), QStringLiteral("terminal"));
    EXPECT_EQ(store->face(agent(a2, Status::ready)), CardFace::terminal);

    store->setFace(CardFace::visual, a1);
    store->setFace(CardFace::visual, QStringLiteral("s1"));
    EXPECT_EQ(store->face(agent(a1, Status::ready)), CardFace::visual);
    // A shell keeps the terminal even after another face was chosen for it.
    EXPECT_EQ(store->face(shell), CardFace::terminal);

    // The migration runs once: a later first sight of an agent does not pin it.
    store->apply(snapshotOf({agent(QStringLiteral("a3"), Status::ready)}));
    EXPECT_FALSE(defaults.json(QStringLiteral("cardFaces")).toObject().contains(QStringLiteral("a3")));
}

TEST_F(ApplyTest, AnAgentAwaitedFromANotificationOpensOnceEvenOnAnUnchangedSnapshot)
{
    const Snapshot state = snapshotOf({agent(a1, Status::needsYou)});
    store->apply(state);
    // While reconnecting, the Store cannot open the agent at once and remembers it until the next
    // snapshot.
    store->setPhase(Phase::reconnecting());
    store->openFromNotification(a1);
    EXPECT_EQ(store->awaitedFromNotification(), a1);

    store->apply(state); // unchanged, yet the answered notice must not be lost
    EXPECT_EQ(store->selectedAgentID(), a1);
    EXPECT_EQ(store->pendingFocus(), a1);
    EXPECT_EQ(store->awaitedFromNotification(), std::nullopt);

    // Clearing the selection shows that the request was used up: a further snapshot with a1 does
    // not select it again.
    store->setSelectedAgentID(std::nullopt);
    store->apply(snapshotOf({agent(a1, Status::working)}));
    EXPECT_EQ(store->selectedAgentID(), std::nullopt);
}

TEST_F(ApplyTest, AnAwaitedAgentThatIsGoneShowsTheInbox)
{
    store->openFromNotification(a1); // still connecting
    store->apply(snapshotOf({agent(a2, Status::ready)}));
    EXPECT_EQ(store->page.peek(), Page::inbox);
    EXPECT_TRUE(store->wantsMainWindow());
}

TEST_F(ApplyTest, AccountsNearTheirLimitAreWarnedOncePerChangedSnapshot)
{
    Account account;
    account.id = QStringLiteral("acc");
    account.label = QStringLiteral("Trabajo");
    account.auth = Account::Auth{true, std::nullopt, std::nullopt};
    account.limits.sevenDay = LimitWindow{96, std::nullopt};
    Snapshot state = snapshotOf({agent(a1, Status::working)});
    state.accounts = {account};
    defaults.setBoolean(QStringLiteral("notifySound"), false);

    store->apply(state);
    store->apply(state); // unchanged: not looked at again
    state.agents[0].status = Status::ready;
    store->apply(state); // changed, but already warned for this period

    ASSERT_EQ(notifications->posted.size(), 1);
    // The notice and the saved entry carry the threshold passed, 95, and not the 96 in use. The
    // saved entry is what keeps the third apply silent.
    EXPECT_EQ(notifications->posted[0].identifier, QStringLiteral("limit.acc.95"));
    EXPECT_FALSE(notifications->posted[0].sound);
    EXPECT_EQ(defaults.json(QStringLiteral("limitWarnings")).toObject().value(QStringLiteral("acc.week.0")).toInt(),
              95);
}

TEST_F(ApplyTest, AChangeOfOneAgentWakesOnlyThatAgentsReaders)
{
    QList<Agent> agents;
    for (int i = 0; i < 1000; ++i)
        agents.append(agent(QStringLiteral("agent-%1").arg(i), Status::working));
    store->apply(snapshotOf(agents));

    QStringList woken;
    std::vector<TrackingHandle> readers;
    // The id is copied into the callback, which runs long after the loop variable is gone.
    for (const Agent &each : agents)
        readers.push_back(track([&] { (void)store->agent(each.id); }, [&, id = each.id] { woken << id; }));

    agents[500].status = Status::ready;
    store->apply(snapshotOf(agents));
    EXPECT_EQ(woken, QStringList{QStringLiteral("agent-500")});
    EXPECT_EQ(store->agent(QStringLiteral("agent-500"))->status, Status::ready);

    // Archiving takes the agent off the board: its reader is told it is gone.
    woken.clear();
    // The new reader takes the place of the old one and leaves a different mark, so the list shows
    // that it alone was woken.
    readers[500] = track([&] { (void)store->agent(QStringLiteral("agent-500")); }, [&] { woken << "gone"; });
    agents[500].archived = true;
    store->apply(snapshotOf(agents));
    EXPECT_EQ(woken, QStringList{QStringLiteral("gone")});
    EXPECT_EQ(store->agent(QStringLiteral("agent-500")), std::nullopt);
}
