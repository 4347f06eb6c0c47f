/*
 * Answers what the project tree shows by combining the Store's snapshot with the stored
 * arrangement through ProjectOrder, and writes the user's changes back to that arrangement.
 * projects() is the base for the displayed order: move() reorders its ids, and publishAgentOrder()
 * lists the agents along it. The order taken in setHovering() is handed to projects() only while
 * the pointer is inside.
 */
#include "sidebar/SidebarTree.h"

#include "sidebar/ProjectOrder.h"
#include "store/Store.h"

#include <algorithm>

namespace corvane {

SidebarTree::SidebarTree(Store &store) : m_store(store), m_arrangement(store.defaults())
{
}

QList<Project> SidebarTree::projects() const
{
    const Snapshot &snapshot = m_store.snapshot.get();
    return ProjectOrder::displayed(snapshot.projects, snapshot.agents, m_arrangement.sort(),
                                   m_arrangement.manualOrder(), m_arrangement.pinned(),
                                   m_hovering ? std::optional(m_held) : std::nullopt);
}

QHash<QString, QList<Agent>> SidebarTree::agentsByProject() const
{
    return ProjectOrder::byProject(m_store.snapshot.get().agents);
}

TreeInput SidebarTree::input(const QList<Project> &projects, const QHash<QString, QList<Agent>> &agents) const
{
    return TreeInput{projects,
                     agents,
                     m_arrangement.folded(),
                     [this](const QString &projectID) { return m_arrangement.opened(projectID); },
                     m_store.projectFilter.get(),
                     m_store.folderFilter.get()};
}

void SidebarTree::setHovering(bool hovering)
{
    // Only the change from outside to inside takes a new order. A repeated true leaves m_held as
    // it was, so a snapshot that arrives during the hover does not shift it.
    if (hovering && !m_hovering) {
        const Snapshot &snapshot = m_store.snapshot.peek();
        m_held = ProjectOrder::ids(ProjectOrder::byActivity(snapshot.projects, snapshot.agents));
    }
    m_hovering = hovering;
}

void SidebarTree::togglePin(const Project &project)
{
    m_arrangement.togglePin(project.id);
}

void SidebarTree::move(const QString &dragged, const QString &target)
{
    // Starts from the ids as displayed, so after another sort the manual order begins with what
    // the user was looking at. Without a result, neither the order nor the sort changes.
    const std::optional<QStringList> order = ProjectOrder::moved(ProjectOrder::ids(projects()), dragged, target);
    if (!order)
        return;
    m_arrangement.setManualOrder(*order);
    m_arrangement.setSort(ProjectSort::manual);
}

bool SidebarTree::drop(const QStringList &items, const QString &targetID)
{
    if (items.isEmpty())
        return false;
    const QList<Project> &current = m_store.snapshot.peek().projects;
    // Only the first item is looked at, and it must match a project id, since the items come from
    // dropped text.
    if (std::ranges::none_of(current, [&](const Project &project) { return project.id == items.first(); }))
        return false;
    move(items.first(), targetID);
    return true;
}

bool SidebarTree::hasProjects() const
{
    return !m_store.snapshot.get().projects.isEmpty();
}

bool SidebarTree::sorts() const
{
    return m_store.snapshot.get().projects.size() >= 2;
}

bool SidebarTree::canAddProject() const
{
    return m_store.phase.get().kind() == Phase::Kind::ready;
}

QList<Project> SidebarTree::foldable() const
{
    const Snapshot &snapshot = m_store.snapshot.get();
    return ProjectOrder::foldable(snapshot.projects, snapshot.agents);
}

bool SidebarTree::anyOpen() const
{
    const QSet<QString> folded = m_arrangement.folded();
    return std::ranges::any_of(foldable(), [&](const Project &project) { return !folded.contains(project.id); });
}

void SidebarTree::foldAll()
{
    // With A folded and B open, the first call folds both and the next one clears the set. With
    // nothing foldable, anyOpen() is false and the set is cleared too.
    if (!anyOpen()) {
        m_arrangement.setFolded({});
        return;
    }
    // Every project, also those with nothing to fold yet, so they arrive folded.
    const QStringList all = ProjectOrder::ids(m_store.snapshot.peek().projects);
    m_arrangement.setFolded({all.begin(), all.end()});
}

void SidebarTree::publishAgentOrder() const
{
    m_store.setSidebarOrder(ProjectOrder::agentOrder(projects(), m_store.snapshot.get().agents));
}

} // namespace corvane
