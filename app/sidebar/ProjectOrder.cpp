/*
 * Computes the sidebar's orders without keeping any state: lists come in and new ones go out.
 * displayed applies the chosen sort and then brings the pinned projects forward. agentOrder
 * follows the projects in the order it is given, so it matches the tree only when handed the
 * displayed order; byProject prepares the groups it reads.
 */
#include "sidebar/ProjectOrder.h"

#include "sidebar/FolderList.h"

#include <QCollator>
#include <QHash>

#include <algorithm>
#include <limits>

namespace corvane::ProjectOrder {

namespace {

// The weights are added up per project, so they are no strict ranking: eleven working agents make
// 110 and outrank a single one that needs the user, at 100.
int activity(Status status)
{
    switch (status) {
    case Status::needsYou: return 100;
    case Status::starting:
    case Status::working: return 10;
    default: return 1;
    }
}

} // namespace

QList<Project> ranked(QList<Project> projects, const QStringList &ids)
{
    QHash<QString, int> position;
    for (int index = 0; index < ids.size(); ++index)
        if (!position.contains(ids[index])) // a repeated id keeps its first position
            position.insert(ids[index], index);
    // An unlisted project gets the largest int and so goes last. With ids b, a, b, the projects a,
    // c, b become b, a, c.
    std::ranges::stable_sort(projects, {}, [&](const Project &project) {
        return position.value(project.id, std::numeric_limits<int>::max());
    });
    return projects;
}

QList<Project> byActivity(QList<Project> projects, const QList<Agent> &agents)
{
    QHash<QString, int> score;
    for (const Agent &agent : agents)
        score[agent.projectId] += activity(agent.status);
    // A project without agents scores 0, below one with even a single idle agent.
    std::ranges::stable_sort(projects, std::greater{}, [&](const Project &project) { return score.value(project.id); });
    return projects;
}

QList<Project> byName(QList<Project> projects)
{
    // The C locale's collation is plain code-unit order, with no numbers by value; the
    // application speaks Spanish, so it collates as Spanish there.
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::Spanish);
    QCollator collator(locale);
    // Digits compare as numbers, so "Lote 2" comes before "Lote 10".
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::ranges::stable_sort(projects,
                             [&](const Project &a, const Project &b) { return collator.compare(a.name, b.name) < 0; });
    return projects;
}

QList<Project> displayed(const QList<Project> &projects, const QList<Agent> &agents, ProjectSort sort,
                         const QStringList &manualOrder, const QSet<QString> &pinned,
                         const std::optional<QStringList> &held)
{
    QList<Project> list;
    switch (sort) {
    case ProjectSort::name: list = byName(projects); break;
    case ProjectSort::recent:
        // An empty held list counts as none; ranking by it would leave the projects in the order
        // they came in.
        list = held && !held->isEmpty() ? ranked(projects, *held) : byActivity(projects, agents);
        break;
    case ProjectSort::manual: list = ranked(projects, manualOrder); break;
    }
    // Being stable, the partition keeps the chosen sort within both groups: a, b, c, d with b and
    // d pinned becomes b, d, a, c.
    std::stable_partition(list.begin(), list.end(),
                          [&](const Project &project) { return pinned.contains(project.id); });
    return list;
}

std::optional<QStringList> moved(QStringList displayedIDs, const QString &dragged, const QString &target)
{
    if (dragged == target)
        return std::nullopt;
    // The dragged id is removed before the target is looked up, so the index fits the shortened
    // list. Dragging a onto c in a, b, c, d leaves b, c, d, finds c at 1 and gives b, a, c, d.
    displayedIDs.removeAll(dragged);
    const qsizetype at = displayedIDs.indexOf(target);
    displayedIDs.insert(at < 0 ? displayedIDs.size() : at, dragged);
    return displayedIDs;
}

QStringList agentOrder(const QList<Project> &projects, const QList<Agent> &agents)
{
    return agentOrder(projects, byProject(agents));
}

QStringList agentOrder(const QList<Project> &projects, const QHash<QString, QList<Agent>> &groups)
{
    QStringList order;
    const auto append = [&order](const QList<Agent> &list) {
        for (const Agent &agent : list)
            order.append(agent.id);
    };
    for (const Project &project : projects) {
        // A project without agents has no group, and value() then gives an empty list. Agents of a
        // project that is not in the list are left out of the order.
        const QList<Agent> own = groups.value(project.id);
        append(FolderList::rootAgents(project, own));
        for (const Folder &folder : project.folders.value_or(QList<Folder>{}))
            append(FolderList::agentsIn(folder.name, own));
    }
    return order;
}

QList<Project> foldable(const QList<Project> &projects, const QList<Agent> &agents)
{
    // Collecting the project ids first avoids going through all agents again for each project.
    QSet<QString> withAgents;
    for (const Agent &agent : agents)
        withAgents.insert(agent.projectId);
    QList<Project> list;
    for (const Project &project : projects) {
        if ((project.folders && !project.folders->isEmpty()) || withAgents.contains(project.id))
            list.append(project);
    }
    return list;
}

QStringList ids(const QList<Project> &projects)
{
    QStringList list;
    for (const Project &project : projects)
        list.append(project.id);
    return list;
}

QHash<QString, QList<Agent>> byProject(const QList<Agent> &agents)
{
    QHash<QString, QList<Agent>> groups;
    // operator[] creates the group at a project's first agent, so no group is ever empty.
    for (const Agent &agent : agents)
        groups[agent.projectId].append(agent);
    return groups;
}

} // namespace corvane::ProjectOrder
