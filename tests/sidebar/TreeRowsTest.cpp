// The rows the tree draws: what each project lists under its header, how deep, and the
// line that shows or hides its empty folders.
#include "SidebarValues.h"

#include "sidebar/FolderList.h"
#include "sidebar/TreeRows.h"

#include <gtest/gtest.h>

namespace corvane::test {
namespace {

QString describe(const TreeRow &row)
{
    switch (row.kind) {
    case TreeRow::Kind::page: return QStringLiteral("page");
    case TreeRow::Kind::header: return QStringLiteral("header");
    case TreeRow::Kind::project:
        return QStringLiteral("project %1%2").arg(row.projectID, !row.foldable ? " empty" : row.open ? "" : " folded");
    case TreeRow::Kind::folder:
        return QStringLiteral("folder %1 @%2%3").arg(row.folder).arg(row.indent).arg(row.foldable ? " +" : "");
    case TreeRow::Kind::agent:
        return QStringLiteral("agent %1 @%2 h%3").arg(row.agentID).arg(row.indent).arg(row.height);
    case TreeRow::Kind::moreFolders:
        return QStringLiteral("more %1%2").arg(row.hiddenFolders).arg(row.showingAll ? " all" : "");
    }
    return {};
}

QStringList projectRows(const QList<TreeRow> &rows)
{
    QStringList list;
    for (const TreeRow &row : rows) {
        if (row.kind != TreeRow::Kind::page && row.kind != TreeRow::Kind::header)
            list << describe(row);
    }
    return list;
}

TEST(TreeRows, WhatAProjectLists)
{
    Agent shell = agent("sh", Status::ready, "a");
    shell.kind = Agent::Kind::shell;
    const QList<Agent> agents{shell, inFolder(agent("deep", Status::needsYou, "a"), "x/y")};
    TreeInput input{{project("a", {"x", "x/y", "e", "f"}), project("b"), project("c")},
                    ProjectOrder::byProject(agents + QList<Agent>{agent("b1", Status::ready, "b")}),
                    {QStringLiteral("b")},
                    {},
                    std::nullopt,
                    std::nullopt};
    QHash<QString, QSet<QString>> opened;
    input.opened = [&](const QString &id) { return opened.value(id); };

    // Closed: "x" holds an agent below it, "e" and "f" hide behind the show-more line.
    EXPECT_EQ(projectRows(TreeRows::build(input)),
              (QStringList{"project a", "agent sh @22 h28", "folder x @22 +", "more 2", "project b folded",
                           "project c empty"}));

    opened["a"] = {QStringLiteral("x")};
    EXPECT_EQ(projectRows(TreeRows::build(input)).mid(0, 5),
              (QStringList{"project a", "agent sh @22 h28", "folder x @22 +", "folder x/y @36", "agent deep @62 h40"}));

    opened["a"] = {FolderList::showAll};
    EXPECT_EQ(projectRows(TreeRows::build(input)).mid(2, 4),
              (QStringList{"folder x @22 +", "folder e @22", "folder f @22", "more 2 all"}));

    // The folder the board is narrowed to stays listed.
    opened["a"] = {};
    input.projectFilter = QStringLiteral("a");
    input.folderFilter = QStringLiteral("e");
    EXPECT_EQ(projectRows(TreeRows::build(input)).mid(2, 3), (QStringList{"folder x @22 +", "folder e @22", "more 1"}));
}

TEST(TreeRows, AnAgentBelowAFolderTheRunnerDoesNotListIsNeverHidden)
{
    // The runner lists "servicios/pagos" (a repository of its own) but not "servicios", and
    // "a/b/c" but not "a/b": no row could ever open the missing levels.
    const QList<Agent> agents{agent("root", Status::ready, "shop"),
                              inFolder(agent("web", Status::ready, "shop"), "web"),
                              inFolder(agent("pay", Status::working, "shop"), "servicios/pagos"),
                              inFolder(agent("deep", Status::needsYou, "shop"), "a/b/c")};
    TreeInput input{{project("shop", {"web", "servicios/pagos", "a", "a/b/c"})},
                    ProjectOrder::byProject(agents),
                    {},
                    {},
                    std::nullopt,
                    std::nullopt};
    QSet<QString> opened;
    input.opened = [&](const QString &) { return opened; };

    // Closed, "a" counts the agent below it; "servicios/pagos" sits right under the project.
    EXPECT_EQ(projectRows(TreeRows::build(input)),
              (QStringList{"project shop", "agent root @22 h40", "folder web @22", "agent web @48 h40",
                           "folder servicios/pagos @22", "agent pay @48 h40", "folder a @22 +"}));
    opened = {QStringLiteral("a")};
    EXPECT_EQ(projectRows(TreeRows::build(input)).mid(6),
              (QStringList{"folder a @22 +", "folder a/b/c @36", "agent deep @62 h40"}));
}

TEST(TreeRows, PagesHeaderAndTheRowsTheKeysReach)
{
    const TreeInput none{{}, {}, {}, {}, std::nullopt, std::nullopt};
    const QList<TreeRow> empty = TreeRows::build(none);
    ASSERT_EQ(empty.size(), 5); // four pages (no routines without projects) and the header
    EXPECT_EQ(empty.last().kind, TreeRow::Kind::header);
    EXPECT_EQ(TreeRows::navigable(empty).size(), 4);

    const TreeInput some{{project("a", {"e"})}, {}, {}, {}, std::nullopt, std::nullopt};
    const QList<TreeRow> rows = TreeRows::build(some);
    // The show-more line is drawn but the keys skip it.
    EXPECT_EQ(rows.last().kind, TreeRow::Kind::moreFolders);
    EXPECT_EQ(TreeRows::navigable(rows).last(), NavRow::project("a"));
}

} // namespace
} // namespace corvane::test
