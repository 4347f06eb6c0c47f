#pragma once

#include "link/Agent.h"
#include "link/Project.h"
#include "sidebar/SidebarArrangement.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>

#include <optional>

namespace corvane {

// The order of the sidebar's projects and of the agents under them. Pure: every
// input is handed in, and every sort is stable, so ties keep the runner's order.
namespace ProjectOrder {

// By each project's first position in `ids`; projects not listed come last.
QList<Project> ranked(QList<Project> projects, const QStringList &ids);

// Busiest first: per project, 100 for each agent that needs the user, 10 for each
// running one, 1 for any other.
QList<Project> byActivity(QList<Project> projects, const QList<Agent> &agents);

// By name as people read names: case-insensitive, numbers by value, in the locale.
QList<Project> byName(QList<Project> projects);

// The displayed order: `projects` in the runner's order, sorted by `sort`, pinned
// ones first. `held` is the frozen activity order while the pointer is over the
// tree: "recent" follows it instead of the live activity when given and not empty.
QList<Project> displayed(const QList<Project> &projects, const QList<Agent> &agents, ProjectSort sort,
                         const QStringList &manualOrder, const QSet<QString> &pinned,
                         const std::optional<QStringList> &held = std::nullopt);

// The manual order after dropping `dragged` just before `target` in the displayed
// ids (at the end when `target` is not among them); none when they are the same.
std::optional<QStringList> moved(QStringList displayedIDs, const QString &dragged, const QString &target);

// The agent ids in the order the tree lists them, whatever is folded: per project,
// its root agents, then each listed folder's agents.
QStringList agentOrder(const QList<Project> &projects, const QList<Agent> &agents);
// The same, of agents already grouped by project (as byProject groups them).
QStringList agentOrder(const QList<Project> &projects, const QHash<QString, QList<Agent>> &groups);

// The projects with something to fold: a folder or an agent.
QList<Project> foldable(const QList<Project> &projects, const QList<Agent> &agents);

QStringList ids(const QList<Project> &projects);
// The agents of each project id, in their order.
QHash<QString, QList<Agent>> byProject(const QList<Agent> &agents);

} // namespace ProjectOrder

} // namespace corvane
