// The tree's arrangement as the user changes it, kept in the preferences.
#include "SidebarValues.h"

#include "platform/Defaults.h"
#include "sidebar/FolderList.h"
#include "sidebar/SidebarText.h"
#include "sidebar/SidebarTree.h"

#include <gtest/gtest.h>

namespace corvane::test {
namespace {

// Puts a tree on the fixture's store. stored() reads the raw preference, so the tests hold the
// written format too, and not just what the getters make of it.
class SidebarTreeTest : public StoreTest {
protected:
    SidebarTree tree{*store};

    QString stored(const QString &key) const { return defaults.string(key); }
};

TEST_F(SidebarTreeTest, OpenedFoldersOfOneProjectLeaveOthersAlone)
{
    SidebarArrangement &arrangement = tree.arrangement();
    // One id is the start of the other. All projects share one preference, each entry being the
    // project, a tab and the folder, so matching on "a" without the tab would also touch the
    // entries of "ab".
    arrangement.setOpened("ab", {"x"});
    arrangement.setOpened("a", {"y", "z"});
    EXPECT_EQ(arrangement.opened("a"), (QSet<QString>{"y", "z"}));
    EXPECT_EQ(arrangement.opened("ab"), QSet<QString>{"x"});
    arrangement.setOpened("a", {});
    EXPECT_EQ(stored(SidebarArrangement::openedKey), QStringLiteral("ab\tx"));
    arrangement.setOpened("a", {FolderList::showAll});
    EXPECT_EQ(arrangement.opened("a"), QSet<QString>{FolderList::showAll});
}

TEST_F(SidebarTreeTest, PinningKeepsTheListSortedAndForeignIds)
{
    // Neither id belongs to a project the store knows, and they are stored out of order: a toggle
    // must keep both and write the list sorted.
    defaults.setString(SidebarArrangement::pinnedKey, QStringLiteral("zz\ngone"));
    tree.togglePin(project("m"));
    EXPECT_EQ(stored(SidebarArrangement::pinnedKey), QStringLiteral("gone\nm\nzz"));
    tree.togglePin(project("m"));
    EXPECT_EQ(stored(SidebarArrangement::pinnedKey), QStringLiteral("gone\nzz"));
}

TEST_F(SidebarTreeTest, UnknownSortIsManual)
{
    // A stored word that names no sort falls back to the manual order.
    defaults.setString(SidebarArrangement::sortKey, QStringLiteral("shuffle"));
    EXPECT_EQ(tree.arrangement().sort(), ProjectSort::manual);
}

TEST_F(SidebarTreeTest, HoverFreezesTheActivityOrderUntilThePointerLeaves)
{
    tree.arrangement().setSort(ProjectSort::recent);
    store->apply(
        snapshotOf({agent("1", Status::working, "a"), agent("2", Status::ready, "b")}, {project("a"), project("b")}));
    tree.setHovering(true);
    store->apply(snapshotOf({agent("1", Status::working, "a"), agent("2", Status::needsYou, "b")},
                            {project("a"), project("b")}));
    // In the first snapshot "a" was working and "b" ready, which gives a, b. Agent 2 now needs the
    // user and would lift "b" to the top, but the pointer is over the tree.
    EXPECT_EQ(ids(tree.projects()), (QStringList{"a", "b"}));
    tree.setHovering(false);
    EXPECT_EQ(ids(tree.projects()), (QStringList{"b", "a"}));
}

TEST_F(SidebarTreeTest, DropStoresTheDisplayedOrderAndTurnsManual)
{
    // Names run against the ids: by name the projects read c, b, a. Pinning "a" then brings it to
    // the front.
    store->apply(snapshotOf({}, {named(project("a"), "c"), named(project("b"), "b"), named(project("c"), "a")}));
    tree.arrangement().setSort(ProjectSort::name);
    tree.togglePin(project("a"));
    // Displayed: a (pinned), c, b. Dropping b on c puts it just before c.
    EXPECT_TRUE(tree.drop({"b", "ignored"}, "c"));
    // The whole displayed order is written, not just the project that moved. Were the sort still
    // by name, the list would read a, c, b and the drop would not show.
    EXPECT_EQ(stored(SidebarArrangement::orderKey), QStringLiteral("a\nb\nc"));
    EXPECT_EQ(tree.arrangement().sort(), ProjectSort::manual);
    EXPECT_EQ(ids(tree.projects()), (QStringList{"a", "b", "c"}));
}

TEST_F(SidebarTreeTest, DropOnItselfOrOfForeignTextChangesNothing)
{
    store->apply(snapshotOf({}, {project("a"), project("b")}));
    tree.arrangement().setSort(ProjectSort::name);
    // True says that the text names a project, even if nothing moves; unknown text or an empty
    // list gives false.
    EXPECT_TRUE(tree.drop({"a"}, "a"));
    EXPECT_FALSE(tree.drop({"hola"}, "a"));
    EXPECT_FALSE(tree.drop({}, "a"));
    // Asks whether the key exists at all, so writing the unchanged order would fail here too.
    EXPECT_FALSE(defaults.contains(SidebarArrangement::orderKey));
    EXPECT_EQ(tree.arrangement().sort(), ProjectSort::name);
}

TEST_F(SidebarTreeTest, FoldAllFoldsEveryProjectThenUnfolds)
{
    // "bare" has neither agents nor folders and is not offered for folding, yet foldAll() stores
    // its id along with the others.
    store->apply(snapshotOf({agent("1", Status::ready, "a")}, {project("a"), project("bare"), project("f", {"x"})}));
    EXPECT_EQ(ids(tree.foldable()), (QStringList{"a", "f"}));
    EXPECT_TRUE(tree.anyOpen());
    tree.foldAll();
    EXPECT_EQ(stored(SidebarArrangement::foldedKey), QStringLiteral("a\nbare\nf"));
    EXPECT_FALSE(tree.anyOpen());
    // Nothing is open any more, so the same call now clears the list.
    tree.foldAll();
    EXPECT_EQ(stored(SidebarArrangement::foldedKey), QString());
}

TEST_F(SidebarTreeTest, PublishesTheAgentOrderOfTheDisplayedProjects)
{
    store->apply(snapshotOf(
        {agent("a1", Status::ready, "a"), agent("b1", Status::ready, "b"), agent("b2", Status::needsYou, "b")},
        {project("a"), project("b")}));
    tree.arrangement().setFolded({"b"}); // folding does not change the order
    tree.togglePin(project("b"));
    tree.publishAgentOrder();
    // "b" comes first because it is pinned, and "b2" before "b1" because it needs the user.
    EXPECT_EQ(store->sidebarOrder(), (QStringList{"b2", "b1", "a1"}));
}

TEST_F(SidebarTreeTest, HeaderOffersWhatApplies)
{
    store->apply(snapshotOf({}, {}));
    EXPECT_FALSE(tree.hasProjects());
    EXPECT_TRUE(tree.foldable().isEmpty());
    store->apply(snapshotOf({}, {project("a")}));
    EXPECT_TRUE(tree.hasProjects());
    // One project leaves nothing to sort; the offer starts at two.
    EXPECT_FALSE(tree.sorts());
    store->apply(snapshotOf({}, {project("a"), project("b")}));
    EXPECT_TRUE(tree.sorts());

    // A project can be added once the store is ready, and in none of these three phases.
    for (const Phase &phase : {Phase::connecting(), Phase::reconnecting(), Phase::failed("sin red")}) {
        store->setPhase(phase);
        EXPECT_FALSE(tree.canAddProject());
    }
    store->setPhase(Phase::ready());
    EXPECT_TRUE(tree.canAddProject());
}

TEST(SidebarTextTest, CountsAgreeWithTheirNumber)
{
    // At one the noun, its adjective and the verb are singular.
    EXPECT_EQ(SidebarText::fresh(1), QStringLiteral("1 resultado nuevo"));
    EXPECT_EQ(SidebarText::fresh(12), QStringLiteral("12 resultados nuevos"));
    EXPECT_EQ(SidebarText::waiting(3), QStringLiteral("3 te esperan"));
    EXPECT_EQ(SidebarText::waiting(1), QStringLiteral("1 te espera"));
}

TEST_F(SidebarTreeTest, ArrangementSurvivesARestart)
{
    // Holds a nested folder and the show-all marker beside a plain name, so all three kinds of
    // entry must come back.
    tree.arrangement().setOpened("a", {"x", "x/y", FolderList::showAll});
    tree.arrangement().setFolded({"a", "b"});
    tree.togglePin(project("a"));
    defaults.useFile(defaults.fileName()); // read back from the file, not from memory
    SidebarTree again{restart()};
    EXPECT_EQ(again.arrangement().folded(), (QSet<QString>{"a", "b"}));
    EXPECT_EQ(again.arrangement().opened("a"), (QSet<QString>{"x", "x/y", FolderList::showAll}));
    EXPECT_EQ(again.arrangement().pinned(), QSet<QString>{"a"});
}

} // namespace
} // namespace corvane::test
