// Which agents the board shows, the sidebar's selection, focus and Escape.
#include "store/Store.h"

#include "store/BoardLayout.h"

#include "platform/Defaults.h"
#include "platform/FolderChooser.h"

#include <algorithm>

namespace corvane {

namespace {

bool tabsLayout(const platform::Defaults &defaults)
{
    return BoardLayouts::current(defaults) == BoardLayout::tabs;
}

} // namespace

QList<Agent> Store::visibleAgents() const
{
    return m_navigation.visible(snapshot.get().agents);
}

SidebarItem Store::sidebarSelection() const
{
    return m_navigation.sidebarSelection();
}

// Turns a sidebar choice into filters, selection and a board movement; no item counts as "all".
void Store::setSidebarSelection(const std::optional<SidebarItem> &item)
{
    m_navigation.showBoard();
    const SidebarItem chosen = item.value_or(SidebarItem::all());
    switch (chosen.kind()) {
    case SidebarItem::Kind::project:
    case SidebarItem::Kind::folder:
        // Both filters are written for either kind, so choosing a project also drops a folder
        // filter left from before.
        m_navigation.setProjectFilter(chosen.id());
        m_navigation.setFolderFilter(chosen.kind() == SidebarItem::Kind::folder ? std::optional(chosen.path())
                                                                                : std::nullopt);
        setSelectedAgentID(std::nullopt);
        fitAfterFilter();
        break;
    // The filters stay as they are here; focus() loosens them only if they would hide the agent.
    case SidebarItem::Kind::agent: focus(chosen.id()); break;
    case SidebarItem::Kind::all:
        m_navigation.clearFilters();
        setSelectedAgentID(std::nullopt);
        // The cards the filter hid show at the board's next sync: the fit waits for them.
        if (CanvasHost *board = canvas()) {
            if (tabsLayout(defaults()))
                board->arrange();
            else
                board->fitWhenShown();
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

// Selects the agent, makes sure no filter hides it and moves the board to its card. An id the
// snapshot doesn't hold changes nothing.
void Store::focus(const QString &id)
{
    const Agent *found = snapshot.peek().findAgent(id);
    if (!found)
        return;
    // Copied because found points into the snapshot, which may be replaced while the steps below
    // run.
    const Agent agent = *found;
    const bool tabs = tabsLayout(defaults());

    bool changed = false;
    // A filter on another project would hide the card. With the filter on A and the agent in B,
    // the tabs layout moves the filter to B and the other layouts drop it. The folder filter goes
    // too, as it belonged to A.
    if (const auto project = projectFilter.peek(); project && *project != agent.projectId) {
        m_navigation.setProjectFilter(tabs ? std::optional(agent.projectId) : std::nullopt);
        m_navigation.setFolderFilter(std::nullopt);
        changed = true;
    }
    if (const auto folder = folderFilter.peek(); folder && !Navigation::inFolder(agent.folder, *folder)) {
        m_navigation.setFolderFilter(std::nullopt);
        changed = true;
    }
    setSelectedAgentID(id);
    clearNotice(id);
    defaults().setString(QStringLiteral("lastProject"), agent.projectId);
    // The page is remembered only when coming from elsewhere, so stepping between agents on the
    // board keeps the page that leaveFocus() goes back to.
    if (page.peek() != Page::board) {
        m_navigation.setReturnPage(page.peek());
        m_navigation.setPage(Page::board);
    }
    m_navigation.setOverview(false);

    CanvasHost *board = canvas();
    if (!board)
        return;
    // After a filter change the board may not have the card yet. The id is then left as the
    // pending focus instead of flying to a card that isn't there.
    if (changed && !board->shows(id)) {
        if (tabs)
            board->tidyUp({});
        m_navigation.setPendingFocus(id);
        return;
    }
    board->fly(id, std::nullopt, true);
}

// Undoes what focus() did to the view: the camera goes back first, then the page the user came
// from.
void Store::leaveFocus()
{
    if (CanvasHost *board = canvas()) {
        // Read before dropFocus(), since the camera to return to belongs to the focus being
        // dropped.
        const std::optional<CanvasHost::Camera> camera = board->returnCamera();
        board->dropFocus();
        if (camera)
            board->go(*camera);
    }
    if (const auto back = returnPage.peek()) {
        // Cleared before the page changes, so the way back is used once.
        m_navigation.setReturnPage(std::nullopt);
        m_navigation.setPage(*back);
    }
}

// Each press closes one layer, the topmost first: the peek, then the overview, then a page other
// than the board, then the focus. With a peek open over a focused agent, the first press leaves
// the focus alone.
void Store::escape()
{
    if (peekID()) {
        setPeekID(std::nullopt);
    } else if (overview.peek()) {
        m_navigation.setOverview(false);
    } else if (page.peek() != Page::board) {
        m_navigation.showBoard();
    } else if (focusedAgentID.peek()) {
        leaveFocus();
    }
}

// Steps through the visible agents only, so the filters in force also bound the keyboard's path.
void Store::step(int offset)
{
    if (const auto next = m_navigation.stepFrom(visibleAgents(), offset))
        focus(*next);
}

// Picks a project by falling through weaker and weaker hints: the selected agent's, that of the
// agent whose status changed last, the one stored by focus(), the first in the list. It is empty
// only when all of these fail.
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
        // Agents without a valid time are passed over, and on a tie the earlier one in the list
        // stays: with 10:00, 10:05 and 10:05 the second wins.
        if (since.isValid() && (!latest || since > latestSince)) {
            latest = &agent;
            latestSince = since;
        }
    }
    if (latest)
        return latest->projectId;
    const QString last = defaults().string(QStringLiteral("lastProject"));
    // The stored project may have been removed since, so it counts only while the snapshot still
    // lists it.
    if (std::any_of(current.projects.begin(), current.projects.end(),
                    [&](const Project &project) { return project.id == last; }))
        return last;
    if (!current.projects.isEmpty())
        return current.projects.first().id;
    return std::nullopt;
}

void Store::pickProject()
{
    // The folder dialog shows this machine's folders, which mean nothing to a remote runner, so a
    // flag asks for the path another way.
    if (!isLocal()) {
        m_remoteFolder.set(true);
        return;
    }
    // The chooser may answer after the Store is gone; the guarded pointer is checked again before
    // each folder.
    QPointer<Store> self(this);
    m_services.folders->chooseFolders(tr("Agregar"), tr("Elige la carpeta del proyecto"),
                                      [self](const QStringList &folders) {
                                          for (const QString &folder : folders) {
                                              if (!self)
                                                  return;
                                              self->addProject(folder);
                                          }
                                      });
}

// ---- Board and page commands ----

void Store::showBoardIfAway()
{
    if (page.peek() != Page::board)
        m_navigation.showBoard();
}

// Runs a command that needs the board in view: the page and the overview are settled before body
// starts.
void Store::onBoard(const std::function<void()> &body)
{
    showBoardIfAway();
    m_navigation.setOverview(false);
    body();
}

void Store::toggleOverview()
{
    if (overview.peek()) {
        m_navigation.setOverview(false);
        return;
    }
    // The board comes up even when no agent is visible; only the overview is withheld then, as it
    // would be empty.
    showBoardIfAway();
    if (!visibleAgents().isEmpty())
        m_navigation.setOverview(true);
}

} // namespace corvane
