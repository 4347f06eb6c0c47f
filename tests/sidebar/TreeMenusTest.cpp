// The tree's menus without the tree: what a project's menu allows while agents remain,
// rows without a menu, and the sort picker writing the arrangement.
#include "SidebarValues.h"

#include "sidebar/SidebarArrangement.h"
#include "sidebar/SidebarTree.h"
#include "sidebar/TreeMenus.h"
#include "support/FakeRunner.h"
#include "support/Wait.h"

#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace corvane::test {
namespace {

class TreeMenusTest : public StoreTest {
protected:
    QWidget parent;
    SidebarTree tree{*store};
    QStringList looks;
    TreeMenus menus{*store, tree, {}, [this](const QString &id, bool renaming) {
                        looks << id + (renaming ? QStringLiteral(":nombre") : QStringLiteral(":aspecto"));
                    }};

    static QAction *action(const QMenu &menu, const QString &title)
    {
        for (QAction *action : menu.actions())
            if (action->text() == title)
                return action;
        return nullptr;
    }

    static TreeRow projectRow(const QString &id)
    {
        TreeRow row;
        row.kind = TreeRow::Kind::project;
        row.projectID = id;
        return row;
    }
};

TEST_F(TreeMenusTest, AProjectIsRemovedOnlyOnceItsAgentsAreGone)
{
    store->apply(
        snapshotOf({agent("1", Status::ready, "a"), agent("2", Status::working, "a")}, {project("a"), project("b")}));
    const std::unique_ptr<QMenu> busy(menus.forRow(projectRow("a"), &parent));
    ASSERT_TRUE(busy);
    ASSERT_TRUE(action(*busy, QStringLiteral("Quitar de Corvane…")));
    EXPECT_FALSE(action(*busy, QStringLiteral("Quitar de Corvane…"))->isEnabled());
    EXPECT_TRUE(action(*busy, QStringLiteral("Primero elimina sus 2 agentes")));

    const std::unique_ptr<QMenu> empty(menus.forRow(projectRow("b"), &parent));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(action(*empty, QStringLiteral("Quitar de Corvane…"))->isEnabled());
    action(*empty, QStringLiteral("Cambiar nombre…"))->trigger();
    action(*empty, QStringLiteral("Color e ícono…"))->trigger();
    EXPECT_EQ(looks, (QStringList{"b:nombre", "b:aspecto"}));
}

// A project's menu offers what its project and the agents left in it allow: once the runner adds
// an agent to it or removes it, the menu closes, and "Quitar de Corvane…" chosen from it anyway
// removes nothing. A rename of the project leaves it open.
TEST_F(TreeMenusTest, AProjectsMenuClosesOnceWhatAllowedItChanges)
{
    FakeRunner runner;
    store->setEndpoint(runner.endpoint());
    store->setPhase(Phase::ready());
    const Snapshot first = snapshotOf({}, {project("a"), project("b")});
    Snapshot renamed = first;
    renamed.projects[0].name = QStringLiteral("Otro nombre");
    Snapshot withAgent = renamed;
    withAgent.agents << agent("n1", Status::starting, "a");
    Snapshot withoutB = first;
    withoutB.projects.removeLast();
    const struct {
        const char *how;
        QString project;
        Snapshot change;
    } cases[] = {{"an agent added", "a", withAgent}, {"the project removed", "b", withoutB}};
    for (const auto &each : cases) {
        SCOPED_TRACE(each.how);
        store->apply(first);
        QPointer<QMenu> menu = menus.forRow(projectRow(each.project), &parent);
        ASSERT_TRUE(menu);
        menu->popup(QPoint(10, 10));
        QAction *remove = action(*menu, QStringLiteral("Quitar de Corvane…"));
        ASSERT_TRUE(remove && remove->isEnabled());
        store->apply(renamed);
        QTest::qWait(20);
        EXPECT_TRUE(menu->isVisible()) << "closed on a rename";
        store->apply(each.change);
        EXPECT_TRUE(waitUntil([&] { return !menu->isVisible(); })) << "stayed open";
        remove->trigger();
        EXPECT_FALSE(store->confirming.peek().has_value());
        delete menu;
    }
    EXPECT_TRUE(runner.waitForAnswers());
    EXPECT_TRUE(runner.requests().isEmpty());
}

TEST_F(TreeMenusTest, RowsWithoutAMenuGetNone)
{
    store->apply(snapshotOf({agent("1", Status::ready, "a")}, {project("a", {"x"})}));
    TreeRow folder = projectRow("a");
    folder.kind = TreeRow::Kind::folder;
    folder.folder = QStringLiteral("gone");
    TreeRow agentRow;
    agentRow.kind = TreeRow::Kind::agent;
    agentRow.agentID = QStringLiteral("1");
    TreeRow header;
    header.kind = TreeRow::Kind::header;
    // A project or folder the snapshot no longer has, an agent without the board's menu, a header.
    for (const TreeRow &row : {projectRow("gone"), folder, agentRow, header})
        EXPECT_EQ(menus.forRow(row, &parent), nullptr);
}

TEST_F(TreeMenusTest, TheSortPickerChecksTheOrderAndStoresTheChosenOne)
{
    tree.arrangement().setSort(ProjectSort::name);
    const std::unique_ptr<QMenu> menu(menus.sortMenu(&parent));
    QList<QAction *> choices;
    for (QAction *action : menu->actions())
        if (action->isCheckable())
            choices << action;
    ASSERT_EQ(choices.size(), 3);
    EXPECT_TRUE(choices[1]->isChecked());
    choices[2]->trigger();
    EXPECT_EQ(tree.arrangement().sort(), ProjectSort::recent);
}

// The title heads the menu with room above it, not pressed against the menu's edge.
TEST_F(TreeMenusTest, TheSortPickersTitleStandsClearOfTheMenusEdge)
{
    const std::unique_ptr<QMenu> menu(menus.sortMenu(&parent));
    menu->ensurePolished();
    const QRect title = menu->actionGeometry(menu->actions().constFirst());
    ASSERT_TRUE(menu->actions().constFirst()->isSeparator());
    EXPECT_GE(title.top(), 4);
}

} // namespace
} // namespace corvane::test
