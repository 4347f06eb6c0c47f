// The arrow keys of the sidebar's tree: which rows they walk and what each key selects.
#include "SidebarValues.h"

#include "sidebar/FolderList.h"
#include "sidebar/SidebarNavigation.h"
#include "sidebar/SidebarTree.h"

#include <gtest/gtest.h>

namespace corvane::test {
namespace {

// Gives each kind of row its own prefix, so a failed comparison prints rows that can be read. A
// row that holds none of the four alternatives tested here comes out as "all". Folder "x/y" of
// project "a", for example, reads "folder:a/x/y".
QString describe(const NavRow &row)
{
    if (const auto *page = std::get_if<NavRow::PageRow>(&row.value))
        return QStringLiteral("page:%1").arg(int(page->page));
    if (const auto *project = std::get_if<NavRow::ProjectRow>(&row.value))
        return QStringLiteral("project:") + project->id;
    if (const auto *folder = std::get_if<NavRow::FolderRow>(&row.value))
        return QStringLiteral("folder:%1/%2").arg(folder->projectID, folder->name);
    if (const auto *agent = std::get_if<NavRow::AgentRow>(&row.value))
        return QStringLiteral("agent:") + agent->id;
    return QStringLiteral("all");
}

// Keeps the order of the rows, so one comparison checks both which rows there are and where they
// stand.
QStringList describe(const QList<NavRow> &rows)
{
    QStringList list;
    for (const NavRow &row : rows)
        list << describe(row);
    return list;
}

// Made from the enum's number just as describe() makes it, so the expected lists hold whatever
// numbers the pages have.
const QString inbox = QStringLiteral("page:%1").arg(int(Page::inbox));
const QString activity = QStringLiteral("page:%1").arg(int(Page::activity));
const QString sessions = QStringLiteral("page:%1").arg(int(Page::sessions));
const QString routines = QStringLiteral("page:%1").arg(int(Page::routines));

// Project "a" with folders "x" and "x/y" and an empty "e", agents at its root, in "x",
// in "x/y" and in a folder the runner does not list; project "b" with one agent.
class SidebarNavigationTest : public StoreTest {
protected:
    SidebarNavigationTest()
    {
        // The snapshot lists "root" before "stray", but the tree shows the working "stray" first:
        // the expected walks follow the tree's order, not this one.
        store->apply(
            snapshotOf({inFolder(agent("inX", Status::ready, "a"), "x"),
                        inFolder(agent("inXY", Status::ready, "a"), "x/y"), agent("root", Status::ready, "a"),
                        inFolder(agent("stray", Status::working, "a"), "gone"), agent("b1", Status::ready, "b")},
                       {project("a", {"x", "x/y", "e"}), project("b")}));
    }

    // Asks for the rows anew on each call, so a test can change the store or the arrangement and
    // read the effect at once.
    QStringList walk() const { return describe(keys.rows()); }
    QString current() const { return describe(keys.current()); }
    // True means that the step selected a row, also when it stayed on the last one; an empty list
    // of rows gives false.
    bool down() { return keys.step(keys.rows(), 1); }
    bool up() { return keys.step(keys.rows(), -1); }

    // Declared before `keys`, which is built from it: members are made in the order they are
    // declared.
    SidebarTree tree{*store};
    SidebarNavigation keys{*store, tree};
};

TEST_F(SidebarNavigationTest, RowsFollowTheTree)
{
    // With nothing opened, "x" shows and "x/y" stays hidden with its agent. The empty "e" is left
    // out, and "stray", whose folder has no row, stands among the project's own agents.
    EXPECT_EQ(walk(),
              (QStringList{"all", inbox, activity, sessions, routines, "project:a", "agent:stray", "agent:root",
                           "folder:a/x", "agent:inX", "project:b", "agent:b1"}));

    // Opening "x" shows "x/y" and its agent; folding "b" hides its agent.
    tree.arrangement().setOpened("a", {"x"});
    tree.arrangement().setFolded({"b"});
    // The first five rows are "all" and the four pages, so mid(5) starts at "project:a".
    EXPECT_EQ(walk().mid(5),
              (QStringList{"project:a", "agent:stray", "agent:root", "folder:a/x", "agent:inX", "folder:a/x/y",
                           "agent:inXY", "project:b"}));

    // The show-all marker lists the empty folder too, its agents (none) right after it.
    tree.arrangement().setOpened("a", {FolderList::showAll});
    // Row 8 is "folder:a/x", after the project and its two root agents. The marker replaced the
    // set that held "x", so "x" is closed again and "x/y" is gone from the walk.
    EXPECT_EQ(walk().mid(8), (QStringList{"folder:a/x", "agent:inX", "folder:a/e", "project:b"}));
}

TEST_F(SidebarNavigationTest, NoProjectsNoRoutinesRow)
{
    // Replaces the fixture's snapshot: the project and agent rows go, and the routines row with
    // them, while the other three pages stay.
    store->apply(snapshotOf({}, {}));
    EXPECT_EQ(walk(), (QStringList{"all", inbox, activity, sessions}));
}

TEST_F(SidebarNavigationTest, CurrentIsThePageOffTheBoard)
{
    store->setSidebarSelection(SidebarItem::project("a"));
    EXPECT_EQ(current(), "project:a");
    store->setPage(Page::inbox);
    EXPECT_EQ(current(), inbox);
    // The step starts from the page that shows, not from the project still selected on the board,
    // whose next row would be "agent:stray".
    EXPECT_TRUE(down());
    EXPECT_EQ(current(), activity);
}

TEST_F(SidebarNavigationTest, StepsStopAtTheEndsAndStillSelect)
{
    // The test has selected nothing yet: up ends on the first row and still reports the key as
    // used.
    EXPECT_TRUE(up());
    EXPECT_EQ(current(), "all");

    store->setSidebarSelection(SidebarItem::project("b"));
    EXPECT_TRUE(down());
    EXPECT_EQ(current(), "agent:b1");
    EXPECT_TRUE(down()); // the last row: focuses its agent again
    EXPECT_EQ(current(), "agent:b1");
    EXPECT_EQ(store->selectedAgentID(), QStringLiteral("b1"));
}

TEST_F(SidebarNavigationTest, ASelectionWithoutARowStartsAtTheTop)
{
    // Folding "b" takes away the row of "b1", so focusing that agent leaves the tree with a
    // selection but no row to step from.
    tree.arrangement().setFolded({"b"});
    // Both directions must land on the first row. Adding the offset to a failed search's -1 would
    // give 0 going down but -2 going up.
    for (const int offset : {1, -1}) {
        store->focus("b1");
        EXPECT_TRUE(keys.step(keys.rows(), offset));
        EXPECT_EQ(current(), "all");
    }
    // With no rows there is nothing to select, and the key is reported as unused.
    EXPECT_FALSE(keys.step({}, 1));
}

TEST_F(SidebarNavigationTest, ReachingAPageClearsTheReturnPageAndHoldsTheFocus)
{
    store->setReturnPage(Page::sessions);
    // Taken before go(), so the end of the hold must lie between this moment and the one after the
    // call, each plus holdMs. An exact time would depend on how long the call took.
    const QDateTime before = QDateTime::currentDateTime();
    keys.go(NavRow::page(Page::activity));
    EXPECT_EQ(store->page.peek(), Page::activity);
    EXPECT_EQ(store->returnPage.peek(), std::nullopt);
    EXPECT_GE(store->keyboardHeld(), before.addMSecs(SidebarNavigation::holdMs));
    EXPECT_LE(store->keyboardHeld(), QDateTime::currentDateTime().addMSecs(SidebarNavigation::holdMs));

    // A click on a page row keeps the page to return to, and holds nothing.
    store->setReturnPage(Page::sessions);
    // Back to the epoch, so that a hold set by select() would show as a later time.
    store->setKeyboardHeld(QDateTime::fromMSecsSinceEpoch(0));
    keys.select(NavRow::page(Page::inbox));
    EXPECT_EQ(store->page.peek(), Page::inbox);
    EXPECT_EQ(store->returnPage.peek(), Page::sessions);
    EXPECT_EQ(store->keyboardHeld(), QDateTime::fromMSecsSinceEpoch(0));
}

TEST_F(SidebarNavigationTest, LeftAndRight)
{
    // One key press: `select` puts the tree on the starting row, `open` is true for right and
    // false for left, and `used` says whether fold() took the key. The last three fields are the
    // state expected afterwards.
    struct Case {
        const char *name;
        std::function<void()> select;
        bool open;
        bool used;
        QString selected;
        QSet<QString> folded;
        QSet<QString> opened;
    };
    // Left takes an agent to its folder where that folder has a row. "stray" sits in "gone", which
    // has none, so it goes to the project like an agent at the root.
    const Case cases[] = {
        {"left on an agent in a folder", [&] { store->focus("inX"); }, false, true, "folder:a/x", {}, {}},
        {"left on an agent at the root", [&] { store->focus("root"); }, false, true, "project:a", {}, {}},
        {"left on an agent of an unlisted folder", [&] { store->focus("stray"); }, false, true, "project:a", {}, {}},
        {"right on an agent", [&] { store->focus("inX"); }, true, false, "agent:inX", {}, {}},
        {"right on a folder",
         [&] { store->setSidebarSelection(SidebarItem::folder("a", "x")); },
         true,
         true,
         "folder:a/x",
         {},
         {"x"}},
        {"left on a closed folder",
         [&] { store->setSidebarSelection(SidebarItem::folder("a", "x")); },
         false,
         true,
         "project:a",
         {},
         {}},
        {"left on a folder of no project",
         [&] { store->setSidebarSelection(SidebarItem::folder("gone", "x")); },
         false,
         false,
         "folder:gone/x",
         {},
         {}},
        {"left on a project",
         [&] { store->setSidebarSelection(SidebarItem::project("a")); },
         false,
         true,
         "project:a",
         {"a"},
         {}},
        {"right on an unfolded project",
         [&] { store->setSidebarSelection(SidebarItem::project("a")); },
         true,
         true,
         "project:a",
         {},
         {}},
        {"left on all", [&] { store->setSidebarSelection(SidebarItem::all()); }, false, false, "all", {}, {}},
        {"right on a page", [&] { store->setPage(Page::activity); }, true, false, activity, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one store and one tree, so each must start with nothing folded or
        // opened, or it would see what the case before it left.
        tree.arrangement().setFolded({});
        tree.arrangement().setOpened("a", {});
        // Off the board current() names the page, so without this a selected project or folder
        // would not count as the current row.
        store->setPage(Page::board);
        c.select();
        // A used key need not change anything: right on an unfolded project returns true and
        // leaves the arrangement as it was.
        EXPECT_EQ(keys.fold(c.open), c.used);
        EXPECT_EQ(current(), c.selected);
        EXPECT_EQ(tree.arrangement().folded(), c.folded);
        EXPECT_EQ(tree.arrangement().opened("a"), c.opened);
    }
}

TEST_F(SidebarNavigationTest, LeftClosesAnOpenFolderThenClimbs)
{
    tree.arrangement().setOpened("a", {"x"});
    store->setSidebarSelection(SidebarItem::folder("a", "x"));
    EXPECT_TRUE(keys.fold(false));
    EXPECT_EQ(current(), "folder:a/x");
    EXPECT_TRUE(tree.arrangement().opened("a").isEmpty());
    // The folder is closed by now, so the same key climbs to the project instead.
    EXPECT_TRUE(keys.fold(false));
    EXPECT_EQ(current(), "project:a");

    // The climb above left the project selected, so right now acts on its fold.
    tree.arrangement().setFolded({"a"});
    EXPECT_TRUE(keys.fold(true));
    EXPECT_TRUE(tree.arrangement().folded().isEmpty());
}

TEST_F(SidebarNavigationTest, AfterLeftOnARootAgentDownMovesOn)
{
    store->focus("root");
    EXPECT_TRUE(keys.fold(false));
    EXPECT_TRUE(down());
    // Down takes the row after the project, which is "stray", and not the agent that left came
    // from: the tree keeps no memory of where it climbed from.
    EXPECT_EQ(current(), "agent:stray");
}

} // namespace
} // namespace corvane::test
