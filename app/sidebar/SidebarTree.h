#pragma once

#include "link/Agent.h"
#include "link/Project.h"
#include "sidebar/SidebarArrangement.h"
#include "sidebar/TreeRows.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>

namespace corvane {

class Store;

// What the sidebar's tree shows and how the user rearranges it: the displayed order
// of the projects, pins, folding, drops of projects onto each other, and the order
// of agents that the rest of the application follows. Everything is recomputed from
// the Store's snapshot and the stored arrangement on each call; only the activity
// order frozen while the pointer is over the tree is kept.
class SidebarTree {
public:
    explicit SidebarTree(Store &store);

    SidebarArrangement &arrangement() { return m_arrangement; }
    const SidebarArrangement &arrangement() const { return m_arrangement; }

    // The projects in the displayed order.
    QList<Project> projects() const;
    // The snapshot's agents per project id, in snapshot order.
    QHash<QString, QList<Agent>> agentsByProject() const;

    // The pointer entered (true) or left the tree. Entering freezes the activity
    // order, so projects sorted by activity do not change places under the pointer.
    void setHovering(bool hovering);

    void togglePin(const Project &project);
    // Moves `dragged` just before `target` and switches to the manual order.
    void move(const QString &dragged, const QString &target);
    // Text dropped on the group of `targetID`: accepted, and the projects reordered,
    // when its first item is the id of a current project.
    bool drop(const QStringList &items, const QString &targetID);

    // What the tree's rows are built from, for these projects and agents.
    TreeInput input(const QList<Project> &projects, const QHash<QString, QList<Agent>> &agents) const;

    // The routines row and section need a project to belong to.
    bool hasProjects() const;
    // The sort menu is offered from two projects on.
    bool sorts() const;
    // A project can be added only while connected.
    bool canAddProject() const;

    QList<Project> foldable() const;
    // Whether some foldable project is unfolded.
    bool anyOpen() const;
    // Folds every project when some is open, else unfolds them all.
    void foldAll();

    // Hands the Store the order of agents as the tree lists them; the tree calls it
    // each time it rebuilds its rows.
    void publishAgentOrder() const;

private:
    Store &m_store;
    SidebarArrangement m_arrangement;
    bool m_hovering = false;
    QStringList m_held;
};

} // namespace corvane
