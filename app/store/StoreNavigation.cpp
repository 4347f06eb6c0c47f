// Which agents the board shows, the sidebar's selection, focus and Escape.
#include "store/Store.h"

#include "store/BoardLayout.h"

#include "platform/Defaults.h"
#include "platform/FolderChooser.h"

#include <algorithm>

namespace corvane {

namespace {

bool inFolder(const std::optional<QString> &agentFolder, const QString &folder)
{
    return agentFolder && (*agentFolder == folder || agentFolder->startsWith(folder + QLatin1Char('/')));
}

bool tabsLayout(const platform::Defaults &defaults)
{
    return BoardLayouts::current(defaults) == BoardLayout::tabs;
}

} // namespace

QList<Agent> Store::visibleAgents() const
{
    const QList<Agent> &agents = snapshot.get().agents;
    const auto project = projectFilter.get();
    if (!project)
        return agents;
    const auto folder = folderFilter.get();
    QList<Agent> shown;
    for (const Agent &agent : agents) {
        if (agent.projectId == *project && (!folder || inFolder(agent.folder, *folder)))
            shown.append(agent);
    }
    return shown;
}

SidebarItem Store::sidebarSelection() const
{
    if (const auto agent = selectedAgentID())
        return SidebarItem::agent(*agent);
    if (const auto project = projectFilter.get()) {
        if (const auto folder = folderFilter.get())
            return SidebarItem::folder(*project, *folder);
        return SidebarItem::project(*project);
    }
    return SidebarItem::all();
}

void Store::setSidebarSelection(const std::optional<SidebarItem> &item)
{
    m_page.set(Page::board);
    m_returnPage.set(std::nullopt);
    const SidebarItem chosen = item.value_or(SidebarItem::all());
    switch (chosen.kind()) {
    case SidebarItem::Kind::project:
    case SidebarItem::Kind::folder:
        m_projectFilter.set(chosen.id());
        m_folderFilter.set(chosen.kind() == SidebarItem::Kind::folder ? std::optional(chosen.path()) : std::nullopt);
        setSelectedAgentID(std::nullopt);
        fitAfterFilter();
        break;
    case SidebarItem::Kind::agent:
        focus(chosen.id());
        break;
    case SidebarItem::Kind::all:
        m_projectFilter.set(std::nullopt);
        m_folderFilter.set(std::nullopt);
        setSelectedAgentID(std::nullopt);
        if (CanvasHost *board = canvas()) {
            if (tabsLayout(defaults()))
                board->arrange();
            else
                board->fit(true);
        }
        break;
    }
}

void Store::fitAfterFilter()
{
    CanvasHost *board = canvas();
    if (!board)
        return;
    if (tabsLayout(defaults()))
        board->arrange();
    board->fitWhenShown();
}

void Store::focus(const QString &id)
{
    const QList<Agent> &agents = snapshot.peek().agents;
    const auto found = std::find_if(agents.begin(), agents.end(), [&](const Agent &agent) { return agent.id == id; });
    if (found == agents.end())
        return;
    const Agent agent = *found;
    const bool tabs = tabsLayout(defaults());

    bool changed = false;
    if (const auto project = projectFilter.peek(); project && *project != agent.projectId) {
        m_projectFilter.set(tabs ? std::optional(agent.projectId) : std::nullopt);
        m_folderFilter.set(std::nullopt);
        changed = true;
    }
    if (const auto folder = folderFilter.peek(); folder && !inFolder(agent.folder, *folder)) {
        m_folderFilter.set(std::nullopt);
        changed = true;
    }
    setSelectedAgentID(id);
    clearNotice(id);
    defaults().setString(QStringLiteral("lastProject"), agent.projectId);
    if (page.peek() != Page::board) {
        m_returnPage.set(page.peek());
        m_page.set(Page::board);
    }
    m_overview.set(false);

    CanvasHost *board = canvas();
    if (!board)
        return;
    if (changed && !board->shows(id)) {
        if (tabs)
            board->tidyUp({});
        m_pendingFocus = id;
        return;
    }
    board->fly(id, std::nullopt, true);
}

void Store::leaveFocus()
{
    if (CanvasHost *board = canvas()) {
        const std::optional<CanvasHost::Camera> camera = board->returnCamera();
        board->dropFocus();
        if (camera)
            board->go(*camera);
    }
    if (const auto back = returnPage.peek()) {
        m_returnPage.set(std::nullopt);
        m_page.set(*back);
    }
}

void Store::escape()
{
    if (peekID()) {
        setPeekID(std::nullopt);
    } else if (overview.peek()) {
        m_overview.set(false);
    } else if (page.peek() != Page::board) {
        m_page.set(Page::board);
        m_returnPage.set(std::nullopt);
    } else if (focusedAgentID.peek()) {
        leaveFocus();
    }
}

void Store::step(int offset)
{
    const QList<Agent> visible = visibleAgents();
    QStringList ids;
    for (const QString &id : m_sidebarOrder) {
        if (std::any_of(visible.begin(), visible.end(), [&](const Agent &agent) { return agent.id == id; }))
            ids.append(id);
    }
    if (ids.size() != visible.size()) {
        ids.clear();
        for (const Agent &agent : visible)
            ids.append(agent.id);
    }
    if (ids.isEmpty())
        return;
    const auto selected = selectedAgentID();
    const qsizetype at = selected ? ids.indexOf(*selected) : -1;
    if (at < 0) {
        focus(ids.first());
        return;
    }
    const qsizetype n = ids.size();
    focus(ids[((n + at + offset) % n + n) % n]);
}

std::optional<QString> Store::recentProjectID() const
{
    const Snapshot &current = snapshot.get();
    if (const auto selected = selectedAgentID()) {
        for (const Agent &agent : current.agents) {
            if (agent.id == *selected)
                return agent.projectId;
        }
    }
    const Agent *latest = nullptr;
    QDateTime latestSince;
    for (const Agent &agent : current.agents) {
        const QDateTime since = m_board.statusSince().value(agent.id);
        if (since.isValid() && (!latest || since > latestSince)) {
            latest = &agent;
            latestSince = since;
        }
    }
    if (latest)
        return latest->projectId;
    const QString last = defaults().string(QStringLiteral("lastProject"));
    if (std::any_of(current.projects.begin(), current.projects.end(),
                    [&](const Project &project) { return project.id == last; }))
        return last;
    if (!current.projects.isEmpty())
        return current.projects.first().id;
    return std::nullopt;
}

void Store::pickProject()
{
    if (!isLocal()) {
        m_remoteFolder.set(true);
        return;
    }
    QPointer<Store> self(this);
    m_services.folders->chooseFolders(QStringLiteral("Agregar"), QStringLiteral("Elige la carpeta del proyecto"),
                                      [self](const QStringList &folders) {
                                          for (const QString &folder : folders) {
                                              if (!self)
                                                  return;
                                              self->addProject(folder);
                                          }
                                      });
}

// ---- Board and page commands ----

void Store::onBoard(const std::function<void()> &body)
{
    if (page.peek() != Page::board) {
        m_page.set(Page::board);
        m_returnPage.set(std::nullopt);
    }
    m_overview.set(false);
    body();
}

void Store::toggleOverview()
{
    if (overview.peek()) {
        m_overview.set(false);
        return;
    }
    if (page.peek() != Page::board) {
        m_page.set(Page::board);
        m_returnPage.set(std::nullopt);
    }
    if (!visibleAgents().isEmpty())
        m_overview.set(true);
}

} // namespace corvane
