/*
 * Checks how the Store moves the user around the board: sidebar filters, focus, Escape, stepping,
 * the recent project and the commands that bring the board back. NavigationTest applies one
 * snapshot of two projects and attaches the fake canvas; the tests then drive the Store and read
 * its fields or the calls the canvas recorded. A card missing from canvas.shown cannot be flown
 * to, so focusing it leaves a pending focus, while a listed card gets a fly call.
 */
#include "StoreFixture.h"

#include "platform/Defaults.h"

using namespace corvane;
using namespace corvane::test;

namespace {

Agent inFolder(const QString &id, const QString &project, std::optional<QString> folder)
{
    Agent value = agent(id, Status::ready, project);
    value.folder = std::move(folder);
    return value;
}

} // namespace

class NavigationTest : public StoreTest {
protected:
    NavigationTest()
    {
        // The folder web/app lies inside web, while website merely starts with the same letters
        // and root has no folder, so a filter on web must compare whole path parts. The agent
        // other is alone in p2 and comes last in snapshot order.
        store->apply(snapshotOf({inFolder("web", "p1", "web"), inFolder("deep", "p1", "web/app"),
                                 inFolder("website", "p1", "website"), inFolder("root", "p1", std::nullopt),
                                 inFolder("other", "p2", std::nullopt)},
                                {project("p1", {"web", "website"}), project("p2")}));
        store->setCanvas(&canvas, &canvas);
    }

    void layout(const char *name) { defaults.setString(QStringLiteral("boardLayout"), QString::fromLatin1(name)); }
};

TEST_F(NavigationTest, FiltersShowAProjectAndAFolderWithItsSubfolders)
{
    EXPECT_EQ(store->visibleAgents().size(), 5);
    store->setSidebarSelection(SidebarItem::project("p1"));
    EXPECT_EQ(ids(store->visibleAgents()), (QStringList{"web", "deep", "website", "root"}));
    store->setSidebarSelection(SidebarItem::folder("p1", "web"));
    EXPECT_EQ(ids(store->visibleAgents()), (QStringList{"web", "deep"}));
    EXPECT_EQ(store->sidebarSelection(), SidebarItem::folder("p1", "web"));
    EXPECT_EQ(canvas.calls.last(), QStringLiteral("fitWhenShown"));

    // All cards again: fitted once the board shows the ones the filter hid.
    store->setSidebarSelection(std::nullopt);
    EXPECT_EQ(store->sidebarSelection(), SidebarItem::all());
    EXPECT_EQ(canvas.calls.last(), QStringLiteral("fitWhenShown"));
}

TEST_F(NavigationTest, FocusingAnAgentOfAnotherProjectWidensTheFilterByLayout)
{
    // The zones layout drops the project filter altogether to reveal an agent of p2, while tabs
    // below moves the filter from p1 to p2.
    layout("zones");
    store->setSidebarSelection(SidebarItem::folder("p1", "web"));
    store->focus("other");
    EXPECT_EQ(store->projectFilter.peek(), std::nullopt);
    EXPECT_EQ(store->pendingFocus(), QStringLiteral("other")); // its card is not shown yet
    EXPECT_EQ(defaults.string(QStringLiteral("lastProject")), QStringLiteral("p2"));

    layout("tabs");
    store->setSidebarSelection(SidebarItem::project("p1"));
    canvas.shown = {QStringLiteral("other")};
    store->focus("other");
    EXPECT_EQ(store->projectFilter.peek(), QStringLiteral("p2"));
    EXPECT_EQ(canvas.calls.last(), QStringLiteral("fly other focus"));
}

TEST_F(NavigationTest, SelectingAnAgentHiddenByTheFolderFilterClearsOnlyTheFolder)
{
    // The agent root belongs to p1 but to no folder, so dropping the folder filter is enough to
    // reveal it.
    store->setSidebarSelection(SidebarItem::folder("p1", "web"));
    store->setSidebarSelection(SidebarItem::agent("root"));
    EXPECT_EQ(store->projectFilter.peek(), QStringLiteral("p1"));
    EXPECT_EQ(store->folderFilter.peek(), std::nullopt);
    EXPECT_EQ(store->selectedAgentID(), QStringLiteral("root"));
    EXPECT_EQ(store->pendingFocus(), QStringLiteral("root"));
}

TEST_F(NavigationTest, FocusingAnUnknownAgentChangesNothing)
{
    store->setPage(Page::inbox);
    store->focus("nobody");
    EXPECT_EQ(store->page.peek(), Page::inbox);
    EXPECT_EQ(store->selectedAgentID(), std::nullopt);
    EXPECT_TRUE(canvas.calls.isEmpty());
}

TEST_F(NavigationTest, EscapeUndoesOneThingAtATimeAndReturnsToThePageFocusCameFrom)
{
    store->setPage(Page::inbox);
    store->focus("web");
    EXPECT_EQ(store->page.peek(), Page::board);
    EXPECT_EQ(store->returnPage.peek(), Page::inbox);
    store->focus("deep"); // again from the board: the way back stays
    EXPECT_EQ(store->returnPage.peek(), Page::inbox);

    // From here the state is stacked: a peek, the overview, and a focused card reached from the
    // inbox. The next three Escapes take them off in that order.
    store->setFocusedAgentID(QStringLiteral("deep"));
    canvas.remembered = CanvasHost::Camera{{10, 20}, 0.5};
    store->setOverview(true);
    store->setPeekID(QStringLiteral("web"));

    store->escape();
    EXPECT_EQ(store->peekID(), std::nullopt);
    EXPECT_TRUE(store->overview.peek());
    store->escape();
    EXPECT_FALSE(store->overview.peek());
    canvas.calls.clear();
    // The fake's dropFocus() forgets the remembered camera, so go 0.5 can appear here only if the
    // Store reads returnCamera() before dropping the focus. The 0.5 is the zoom set above.
    store->escape();
    EXPECT_EQ(canvas.calls, (QStringList{"dropFocus", "go 0.5"}));
    EXPECT_EQ(store->page.peek(), Page::inbox);
    EXPECT_EQ(store->returnPage.peek(), std::nullopt);

    store->escape(); // another page than the board: back to the board
    EXPECT_EQ(store->page.peek(), Page::board);
}

// The peek shows over the board alone: another page closes it, so that Escape there goes back to
// the board rather than closing a panel out of sight.
TEST_F(NavigationTest, AnotherPageClosesThePeek)
{
    store->setPeekID(QStringLiteral("web"));
    store->setPage(Page::inbox);
    EXPECT_EQ(store->peekID(), std::nullopt);
    store->escape();
    EXPECT_EQ(store->page.peek(), Page::board);
}

TEST_F(NavigationTest, SteppingWrapsInSidebarOrderOrSnapshotOrder)
{
    store->setSidebarOrder({"other", "root", "website", "deep", "web"});
    // With nothing selected, a step back lands on the first agent of the order, not the last. The
    // next step back wraps from other to web, and a step forward wraps to other again.
    store->step(-1);
    EXPECT_EQ(store->selectedAgentID(), QStringLiteral("other"));
    store->step(-1);
    EXPECT_EQ(store->selectedAgentID(), QStringLiteral("web"));
    store->step(+1);
    EXPECT_EQ(store->selectedAgentID(), QStringLiteral("other"));

    store->setSidebarOrder({"other", "root"}); // incomplete: snapshot order
    store->setSelectedAgentID(QStringLiteral("root"));
    store->step(+1);
    EXPECT_EQ(store->selectedAgentID(), QStringLiteral("other"));
}

TEST_F(NavigationTest, SelectingAgainStillMarksSeenAndClearsTheWaitingNotice)
{
    store->setSelectedAgentID(QStringLiteral("web"));
    store->setWaitingNotice(QStringLiteral("web"));
    // The value does not change, but the call must still clear the notice, so it cannot return
    // early on an equal selection.
    store->setSelectedAgentID(QStringLiteral("web"));
    EXPECT_EQ(store->waitingNotice.peek(), std::nullopt);
}

TEST_F(NavigationTest, RecentProjectPrefersSelectionThenActivityThenMemory)
{
    EXPECT_EQ(store->recentProjectID(), QStringLiteral("p1")); // nothing known: the first project
    defaults.setString(QStringLiteral("lastProject"), QStringLiteral("p2"));
    EXPECT_EQ(store->recentProjectID(), QStringLiteral("p2"));
    // A remembered project that the snapshot does not hold is passed over, and the first project,
    // p1, is the answer again.
    defaults.setString(QStringLiteral("lastProject"), QStringLiteral("gone"));
    EXPECT_EQ(store->recentProjectID(), QStringLiteral("p1"));

    // Activity of the agent "other" (of p2): its status changes now.
    Snapshot active = store->snapshot.peek();
    // Flipping the status makes the next apply() differ from the last one, which counts as
    // activity in p2. The selection of web then outranks that activity.
    for (Agent &agent : active.agents) {
        if (agent.id == QLatin1String("other"))
            agent.status = agent.status == Status::working ? Status::ready : Status::working;
    }
    store->apply(active);
    EXPECT_EQ(store->recentProjectID(), QStringLiteral("p2"));
    store->setSelectedAgentID(QStringLiteral("web"));
    EXPECT_EQ(store->recentProjectID(), QStringLiteral("p1"));

    store->apply(snapshotOf({}, {}));
    EXPECT_EQ(store->recentProjectID(), std::nullopt);
}

TEST_F(NavigationTest, PickingProjectsLocallyAsksForFoldersAndRemotelyOpensTheRemoteSheet)
{
    folders->answer = {"/a", "/b", "/c"};
    store->pickProject(); // not connected: chosen folders are dropped silently
    EXPECT_EQ(folders->shown, 1);
    EXPECT_EQ(store->problem.peek(), std::nullopt);

    // Having a server id makes the Store remote, so the local chooser stays at one showing and the
    // remote folder sheet is asked for instead.
    store->setServerID(QUuid::createUuid());
    store->pickProject();
    EXPECT_EQ(folders->shown, 1);
    EXPECT_TRUE(store->remoteFolder.peek());
}

TEST_F(NavigationTest, BoardCommandsBringTheBoardAndCloseTheOverview)
{
    store->setPage(Page::inbox);
    store->setOverview(true);
    // Called from the inbox, onBoard() forgets the page to return to. The second call below starts
    // on the board already, and there the return page is kept.
    store->setReturnPage(Page::sessions);
    bool ran = false;
    store->onBoard([&] { ran = true; });
    EXPECT_TRUE(ran);
    EXPECT_EQ(store->page.peek(), Page::board);
    EXPECT_EQ(store->returnPage.peek(), std::nullopt);
    EXPECT_FALSE(store->overview.peek());

    store->setReturnPage(Page::inbox); // a focus that came from the inbox
    store->onBoard([] {});
    EXPECT_EQ(store->returnPage.peek(), Page::inbox);
}

TEST_F(NavigationTest, TheOverviewOpensOnlyOverABoardWithAgents)
{
    store->toggleOverview();
    EXPECT_TRUE(store->overview.peek());
    store->toggleOverview();
    EXPECT_FALSE(store->overview.peek());

    // The default project p1 is still there, so it is the lack of agents that keeps the overview
    // shut. The toggle brings the board all the same.
    store->apply(snapshotOf({}));
    store->setPage(Page::activity);
    store->toggleOverview();
    EXPECT_EQ(store->page.peek(), Page::board);
    EXPECT_FALSE(store->overview.peek());
}
