/*
 * Works out what the user's place in the window means for the agents at hand. The project and
 * folder filters together decide which agents pass, and the folder filter counts only while a
 * project filter is set. Stepping picks an id from a list the caller has already filtered and
 * leaves the selection itself to the caller. When a new snapshot comes in, whatever it no longer
 * holds is dropped from the selection and filters.
 */
#include "store/Navigation.h"

#include <algorithm>

namespace corvane {

bool Navigation::inFolder(const std::optional<QString> &agentFolder, const QString &folder)
{
    // The slash keeps siblings apart: "src" takes in "src/ui" but not "srcgen". An agent without a
    // folder is in none.
    return agentFolder && (*agentFolder == folder || agentFolder->startsWith(folder + QLatin1Char('/')));
}

void Navigation::setPage(Page page)
{
    if (page != Page::board)
        m_peekID.set(std::nullopt);
    m_page.set(page);
}

void Navigation::showBoard()
{
    m_page.set(Page::board);
    m_returnPage.set(std::nullopt);
}

void Navigation::clearFilters()
{
    m_projectFilter.set(std::nullopt);
    m_folderFilter.set(std::nullopt);
}

QList<Agent> Navigation::visible(const QList<Agent> &agents) const
{
    const auto project = m_projectFilter.get();
    if (!project)
        return agents;
    QList<Agent> shown;
    for (const Agent &agent : agents) {
        if (shows(agent))
            shown.append(agent);
    }
    return shown;
}

bool Navigation::shows(const Agent &agent) const
{
    const auto &project = m_projectFilter.get();
    if (!project)
        return true;
    const auto &folder = m_folderFilter.get();
    return agent.projectId == *project && (!folder || inFolder(agent.folder, *folder));
}

SidebarItem Navigation::sidebarSelection() const
{
    // The narrowest choice wins: a selected agent hides the filters, and a folder is reported only
    // together with its project.
    if (const auto agent = m_selectedAgentID.get())
        return SidebarItem::agent(*agent);
    if (const auto project = m_projectFilter.get()) {
        if (const auto folder = m_folderFilter.get())
            return SidebarItem::folder(*project, *folder);
        return SidebarItem::project(*project);
    }
    return SidebarItem::all();
}

std::optional<QString> Navigation::stepFrom(const QList<Agent> &visible, int offset) const
{
    QStringList ids;
    for (const QString &id : m_sidebarOrder) {
        if (std::any_of(visible.begin(), visible.end(), [&](const Agent &agent) { return agent.id == id; }))
            ids.append(id);
    }
    // The sidebar's order must cover the whole list, or some agents could not be reached: with
    // order c, a and visible a, b, c, two ids are found for three agents, so the order a, b, c is
    // used.
    if (ids.size() != visible.size()) {
        ids.clear();
        for (const Agent &agent : visible)
            ids.append(agent.id);
    }
    if (ids.isEmpty())
        return std::nullopt;
    const auto selected = m_selectedAgentID.get();
    const qsizetype at = selected ? ids.indexOf(*selected) : -1;
    // A selection that is filtered out counts as none, and the offset is then ignored.
    if (at < 0)
        return ids.first();
    const qsizetype n = ids.size();
    // The remainder can be negative in C++, hence the second n. With n = 3, at = 0 and offset -5,
    // (3 + 0 - 5) % 3 is -2, and (-2 + 3) % 3 gives 1.
    return ids[((n + at + offset) % n + n) % n];
}

void Navigation::keepWhatExists(const Snapshot &current)
{
    if (const auto selected = m_selectedAgentID.peek()) {
        if (std::none_of(current.agents.begin(), current.agents.end(),
                         [&](const Agent &agent) { return agent.id == *selected; }))
            m_selectedAgentID.set(std::nullopt);
    }
    if (const auto project = m_projectFilter.peek()) {
        if (std::none_of(current.projects.begin(), current.projects.end(),
                         [&](const Project &candidate) { return candidate.id == *project; }))
            m_projectFilter.set(std::nullopt);
    }
    // Runs after the project check: once the project filter is cleared, folderExists() answers
    // false and the folder filter goes with it.
    if (m_folderFilter.peek() && !folderExists(current))
        m_folderFilter.set(std::nullopt);
}

bool Navigation::folderExists(const Snapshot &current) const
{
    const auto project = m_projectFilter.peek();
    if (!project)
        return false;
    for (const Project &candidate : current.projects) {
        if (candidate.id != *project)
            continue;
        const auto &folders = candidate.folders;
        if (!folders)
            return false;
        return std::any_of(folders->begin(), folders->end(),
                           [&](const Folder &folder) { return folder.name == m_folderFilter.peek(); });
    }
    return false;
}

} // namespace corvane
