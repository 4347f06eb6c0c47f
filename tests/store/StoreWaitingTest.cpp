/*
 * Checks which agents count as pending and how the user is led through them: those that wait,
 * those that failed and those whose finished result is unseen. Unseen ids live in the preferences
 * under unseenResults, so board() writes them and then restarts the Store. Later tests follow a
 * result until it is marked seen, and watch the notices, beeps and canvas calls that go with it.
 */
#include "StoreFixture.h"

#include "platform/Defaults.h"

using namespace corvane;
using namespace corvane::test;

class WaitingTest : public StoreTest {
protected:
    // A (ready, unseen), B (error), C and D (waiting).
    void board()
    {
        // The new Store takes its unseen results from here, so this comes before restart(). E is
        // ready too but not listed, which keeps it out of the pending ones.
        defaults.setStringList(QStringLiteral("unseenResults"), {QStringLiteral("A")});
        restart().apply(
            snapshotOf({agent(QStringLiteral("A"), Status::ready), agent(QStringLiteral("B"), Status::error),
                        agent(QStringLiteral("C"), Status::needsYou), agent(QStringLiteral("D"), Status::needsYou),
                        agent(QStringLiteral("E"), Status::ready)}));
    }
};

TEST_F(WaitingTest, PendingRanksWaitingThenFailedThenFreshInSidebarOrder)
{
    board();
    EXPECT_EQ(ids(store->pending()), (QStringList{"C", "D", "B", "A"}));

    // The sidebar sorts within a rank, not across ranks: A comes first in it but stays last here,
    // while D moves ahead of C.
    store->setSidebarOrder({QStringLiteral("A"), QStringLiteral("D"), QStringLiteral("B"), QStringLiteral("C")});
    EXPECT_EQ(ids(store->pending()), (QStringList{"D", "C", "B", "A"}));

    store->setSidebarOrder({QStringLiteral("C"), QStringLiteral("A")}); // D is missing: after those present
    EXPECT_EQ(ids(store->pending()), (QStringList{"C", "D", "B", "A"}));
}

TEST_F(WaitingTest, AWaitingAgentWithAnUnseenResultCountsAsWaiting)
{
    // C qualifies twice, as waiting and as unseen, and must be listed and counted once.
    defaults.setStringList(QStringLiteral("unseenResults"), {QStringLiteral("C")});
    restart().apply(snapshotOf({agent(QStringLiteral("C"), Status::needsYou)}));
    EXPECT_EQ(ids(store->pending()), QStringList{"C"});
    EXPECT_EQ(store->waiting(), 1);
    EXPECT_EQ(store->fresh(), 0);
}

TEST_F(WaitingTest, NextPendingWrapsAndPrefersTheWaitingNotice)
{
    board();
    store->nextPending();
    EXPECT_EQ(store->selectedAgentID(), QStringLiteral("C"));
    // The list is C, D, B, A, so going on from A wraps to C.
    store->setSelectedAgentID(QStringLiteral("A")); // the last one
    store->nextPending();
    EXPECT_EQ(store->selectedAgentID(), QStringLiteral("C"));

    store->setWaitingNotice(QStringLiteral("D"));
    store->nextPending();
    EXPECT_EQ(store->selectedAgentID(), QStringLiteral("D"));

    // With the overview open the list decides, not the notice.
    store->setSelectedAgentID(QStringLiteral("D"));
    store->setWaitingNotice(QStringLiteral("C"));
    // After D the list gives B; a notice obeyed here would have led to C.
    store->setOverview(true);
    store->nextPending();
    EXPECT_EQ(store->selectedAgentID(), QStringLiteral("B"));
}

TEST_F(WaitingTest, NextPendingWithNothingPendingOnlyBeeps)
{
    store->apply(snapshotOf({agent(QStringLiteral("A"), Status::ready)}));
    store->nextPending();
    EXPECT_EQ(desktop->beeps, 1);
    EXPECT_EQ(store->selectedAgentID(), std::nullopt);
}

TEST_F(WaitingTest, MarkingSeenAndUnseen)
{
    board();
    store->setSelectedAgentID(QStringLiteral("E"));
    // Marking the selected card unseen also clears the selection. The three calls after it add
    // nothing, since waiting, failed and unknown agents take no mark, so A and E are left.
    store->markUnseen(QStringLiteral("E"));
    EXPECT_TRUE(store->unseen().contains(QStringLiteral("E")));
    EXPECT_EQ(store->selectedAgentID(), std::nullopt);

    store->markUnseen(QStringLiteral("C")); // waiting
    store->markUnseen(QStringLiteral("B")); // failed
    store->markUnseen(QStringLiteral("gone"));
    EXPECT_EQ(store->unseen(), (QSet<QString>{"A", "E"}));

    store->markAllSeen();
    EXPECT_TRUE(store->unseen().isEmpty());
    // The emptied list is stored as a present key. If the key were removed, the read below would
    // return its fallback x.
    EXPECT_TRUE(defaults.contains(QStringLiteral("unseenResults")));
    EXPECT_EQ(defaults.stringList(QStringLiteral("unseenResults"), {QStringLiteral("x")}), QStringList());
    // Sorted because the unseen results are a set, with no order to rely on.
    QStringList cleared = notices.cleared;
    cleared.sort();
    EXPECT_EQ(cleared, (QStringList{"A", "E"}));
}

TEST_F(WaitingTest, SummaryCountsWaitingWorkingOrVisibleAgents)
{
    struct Case {
        QList<Status> statuses;
        const char *summary;
    };
    // Waiting and working agents are named when there are some, and starting counts as working:
    // one starting and two working make 3. With neither, the cards are counted whatever their
    // status, so two ready, one exited and one failed make 4.
    const Case cases[] = {
        {{Status::needsYou}, "1 te espera"},
        {{Status::needsYou, Status::needsYou, Status::working}, "2 te esperan, 1 trabajando"},
        {{Status::working, Status::starting, Status::working}, "3 trabajando"},
        {{Status::ready, Status::ready, Status::exited, Status::error}, "4 agentes"},
        {{Status::ready}, "1 agente"},
        {{}, "Sin agentes"},
    };
    for (const Case &c : cases) {
        QList<Agent> agents;
        for (Status status : c.statuses)
            agents.append(agent(QStringLiteral("a%1").arg(agents.size()), status));
        store->apply(snapshotOf(agents));
        EXPECT_EQ(store->summary(), QString::fromUtf8(c.summary));
    }
}

TEST_F(WaitingTest, BecomingActiveMarksTheSelectedCardSeenOnlyWhileItIsOnScreen)
{
    const QString id = QStringLiteral("E");
    store->setCanvas(&canvas, &canvas);
    canvas.onScreen = {id};
    store->apply(snapshotOf({agent(id, Status::working)}));
    store->setSelectedAgentID(id);
    // In the background even the selected card on screen keeps its result unseen when the agent
    // finishes.
    desktop->active = false;
    store->apply(snapshotOf({agent(id, Status::ready)})); // finished while in the background
    ASSERT_TRUE(store->unseen().contains(id));

    store->setPage(Page::inbox);
    store->becameActive();
    EXPECT_TRUE(store->unseen().contains(id));
    // The markers are refreshed on becoming active even when the card stays unseen.
    EXPECT_EQ(canvas.calls.count(QStringLiteral("markers")), 1);

    // On the board, but scrolled off.
    store->setPage(Page::board);
    canvas.onScreen.clear();
    store->becameActive();
    EXPECT_TRUE(store->unseen().contains(id));
    EXPECT_EQ(canvas.calls.count(QStringLiteral("markers")), 2);

    canvas.onScreen = {id};
    store->becameActive();
    EXPECT_FALSE(store->unseen().contains(id));
    EXPECT_EQ(notices.cleared.last(), id);
    EXPECT_EQ(canvas.calls.count(QStringLiteral("markers")), 3);
}

TEST_F(WaitingTest, OpeningFromANotification)
{
    board();
    bool opened = false;
    store->setMainWindowOpener([&] { opened = true; });

    store->openFromNotification(QStringLiteral("C")); // no board yet: selected, focused when shown
    EXPECT_TRUE(opened);
    EXPECT_EQ(desktop->activations, 1);
    EXPECT_EQ(store->selectedAgentID(), QStringLiteral("C"));
    EXPECT_EQ(store->pendingFocus(), QStringLiteral("C"));
    EXPECT_EQ(notices.cleared.last(), QStringLiteral("C"));

    // With a canvas attached and D shown, the focus flies at once instead of staying pending, and
    // the sessions page is kept as the way back.
    store->setCanvas(&canvas, &canvas);
    canvas.shown = {QStringLiteral("D")};
    store->setPage(Page::sessions);
    store->openFromNotification(QStringLiteral("D"));
    EXPECT_EQ(canvas.calls.last(), QStringLiteral("fly D focus"));
    EXPECT_EQ(store->page.peek(), Page::board);
    EXPECT_EQ(store->returnPage.peek(), Page::sessions);

    // An unknown agent has no card to go to, so the inbox opens instead.
    store->openFromNotification(QStringLiteral("gone"));
    EXPECT_EQ(store->page.peek(), Page::inbox);
}
