#pragma once

#include "link/Agent.h"
#include "link/Project.h"
#include "sidebar/NavRow.h"

#include <QHash>
#include <QList>

namespace corvane {

class SidebarTree;
class Store;

// The arrow keys of the sidebar's tree. Up and down walk a flat list of the rows
// from top to bottom, and moving is selecting: each step changes the page, the
// board's filter or the focused agent at once. Left and right fold and unfold, or
// climb from an agent or a folder to the row above it. Nothing is remembered between
// key presses beyond what the Store and the stored arrangement hold.
class SidebarNavigation {
public:
    SidebarNavigation(Store &store, SidebarTree &tree) : m_store(store), m_tree(tree) {}

    // The reachable rows for projects in display order and their agents (by project id).
    QList<NavRow> rows(const QList<Project> &projects, const QHash<QString, QList<Agent>> &agents) const;
    // The rows of the tree as it is now.
    QList<NavRow> rows() const;
    // The row that stands for the present page or selection.
    NavRow current() const;
    // Selects a row as a click does: a page row shows its page and leaves the page
    // to return to as it was.
    void select(const NavRow &row);
    // Selects a row from the keyboard: as a click, but a page row also forgets the
    // page to return to, and the cards and the inbox do not take the keyboard focus
    // for a moment, so that it stays in the sidebar.
    void go(const NavRow &row);

    // Down (+1) or up (-1) among `rows`; false when there is nowhere to go, so the
    // key goes on to the rest of the window.
    bool step(const QList<NavRow> &rows, int offset);
    // Right (true) or left (false); false when the key has nothing to do here.
    bool fold(bool open);

    // How long a step keeps the keyboard focus in the sidebar.
    static constexpr int holdMs = 1200;

private:
    Store &m_store;
    SidebarTree &m_tree;
};

} // namespace corvane
