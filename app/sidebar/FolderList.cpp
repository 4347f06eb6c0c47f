/*
 * Decides which folder rows a project shows and which agents belong under each. A folder's place
 * comes from its slash-separated name, compared with the names the project lists, and the opened
 * set says which levels are unfolded. `shown` starts from `visible` and only removes from it, so a
 * folder inside a closed one stays hidden even if it holds agents.
 */
#include "sidebar/FolderList.h"

#include "sidebar/Urgency.h"

#include <algorithm>

namespace corvane::FolderList {

namespace {

const QList<Folder> &foldersOf(const Project &project)
{
    // Shared and static so that a reference can be returned when the project has no folder list.
    static const QList<Folder> none;
    return project.folders ? *project.folders : none;
}

bool holdsAgent(const Folder &folder, const QList<Agent> &agents)
{
    // The slash keeps siblings apart: "web" holds an agent in "web/api" but not one in "website".
    const QString below = folder.name + QLatin1Char('/');
    return std::ranges::any_of(agents, [&](const Agent &agent) {
        return agent.folder && (*agent.folder == folder.name || agent.folder->startsWith(below));
    });
}

QSet<QString> namesOf(const Project &project)
{
    QSet<QString> names;
    for (const Folder &folder : foldersOf(project))
        names.insert(folder.name);
    return names;
}

// The listed folders that enclose `folder`, outermost first.
QList<QString> enclosing(const Folder &folder, const QSet<QString> &listed)
{
    QList<QString> found = folder.ancestors();
    // If only "a" and "a/b/c" are listed, "a/b/c" has the ancestors "a" and "a/b" but keeps just
    // "a", which puts it at depth 1.
    found.removeIf([&](const QString &path) { return !listed.contains(path); });
    return found;
}

} // namespace

QList<Folder> visible(const Project &project, const QSet<QString> &opened)
{
    const QSet<QString> listed = namesOf(project);
    QList<Folder> list;
    for (const Folder &folder : foldersOf(project)) {
        // With no enclosing folders the test holds for an empty list, which is how top-level
        // folders always pass.
        if (std::ranges::all_of(enclosing(folder, listed), [&](const QString &path) { return opened.contains(path); }))
            list.append(folder);
    }
    return list;
}

int depth(const Project &project, const Folder &folder)
{
    return int(enclosing(folder, namesOf(project)).size());
}

QList<Folder> shown(const Project &project, const QList<Agent> &agents, const QSet<QString> &opened,
                    const std::optional<QString> &projectFilter, const std::optional<QString> &folderFilter)
{
    QList<Folder> list = visible(project, opened);
    if (opened.contains(showAll))
        return list;
    // The folder filter is only a name, and another project may have a folder of the same name, so
    // it counts only where the project filter matches too. An unset filter equals no id.
    const bool narrowedHere = projectFilter == project.id;
    list.removeIf([&](const Folder &folder) {
        return !holdsAgent(folder, agents) && !opened.contains(folder.name)
            && !(narrowedHere && folderFilter == folder.name);
    });
    return list;
}

QList<Agent> rootAgents(const Project &project, const QList<Agent> &agents)
{
    QList<Agent> root;
    for (const Agent &agent : agents) {
        if (!agent.folder || !lists(project, *agent.folder))
            root.append(agent);
    }
    return byUrgency(std::move(root));
}

QList<Agent> agentsIn(const QString &name, const QList<Agent> &agents)
{
    QList<Agent> inside;
    for (const Agent &agent : agents) {
        // An agent without a folder equals no name, not even an empty one.
        if (agent.folder == name)
            inside.append(agent);
    }
    return byUrgency(std::move(inside));
}

bool lists(const Project &project, const QString &name)
{
    return std::ranges::any_of(foldersOf(project), [&](const Folder &folder) { return folder.name == name; });
}

const Folder *find(const Project &project, const QString &name)
{
    if (!project.folders)
        return nullptr;
    const auto found = std::ranges::find(*project.folders, name, &Folder::name);
    // Points into the project's own list, so it is valid only as long as that list lives and is
    // not changed.
    return found == project.folders->end() ? nullptr : &*found;
}

} // namespace corvane::FolderList
