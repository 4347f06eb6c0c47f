#pragma once

#include "link/Observation.h"
#include "link/Snapshot.h"
#include "store/Page.h"
#include "store/SidebarItem.h"

#include <QDateTime>
#include <QRectF>
#include <QStringList>

#include <optional>

namespace corvane {

// The visibility of the main window's sidebar column.
enum class SidebarVisibility { automatic, all, doubleColumn, detailOnly };

// Where the user is: the page, the board's filter by project and folder, the selected,
// peeked and focused agents, and the small facts the board and sidebar keep about
// moving through them. Knows nothing of the runner beyond the snapshot it is handed.
class Navigation {
public:
    const Observed<Page> &page() const { return m_page; }
    const Observed<std::optional<Page>> &returnPage() const { return m_returnPage; }
    const Observed<bool> &overview() const { return m_overview; }
    const Observed<std::optional<QString>> &projectFilter() const { return m_projectFilter; }
    const Observed<std::optional<QString>> &folderFilter() const { return m_folderFilter; }
    const Observed<std::optional<QString>> &selectedAgentID() const { return m_selectedAgentID; }
    const Observed<std::optional<QString>> &peekID() const { return m_peekID; }
    const Observed<std::optional<QString>> &focusedAgentID() const { return m_focusedAgentID; }
    const Observed<double> &zoom() const { return m_zoom; }
    const Observed<int> &orderFocus() const { return m_orderFocus; }
    const Observed<SidebarVisibility> &sidebar() const { return m_sidebar; }

    // Another page closes the peek: it shows over the board alone, and left open out of sight it
    // would take the next Escape meant for the page.
    void setPage(Page page);
    void setReturnPage(std::optional<Page> page) { m_returnPage.set(std::move(page)); }
    void setOverview(bool overview) { m_overview.set(overview); }
    void setProjectFilter(std::optional<QString> id) { m_projectFilter.set(std::move(id)); }
    void setFolderFilter(std::optional<QString> path) { m_folderFilter.set(std::move(path)); }
    void setSelectedAgentID(std::optional<QString> id) { m_selectedAgentID.set(std::move(id)); }
    void setPeekID(std::optional<QString> id) { m_peekID.set(std::move(id)); }
    void setFocusedAgentID(std::optional<QString> id) { m_focusedAgentID.set(std::move(id)); }
    void setZoom(double zoom) { m_zoom.set(zoom); }
    void setOrderFocus(int focus) { m_orderFocus.set(focus); }
    void setSidebar(SidebarVisibility sidebar) { m_sidebar.set(sidebar); }

    // Until when a card or the inbox must not take the keyboard focus.
    const QDateTime &keyboardHeld() const { return m_keyboardHeld; }
    void setKeyboardHeld(QDateTime until) { m_keyboardHeld = std::move(until); }
    // The frame of the overview tile an agent is being opened from.
    const std::optional<QRectF> &openingTile() const { return m_openingTile; }
    void setOpeningTile(std::optional<QRectF> tile) { m_openingTile = std::move(tile); }
    // The sidebar's order of agent ids.
    const QStringList &sidebarOrder() const { return m_sidebarOrder; }
    void setSidebarOrder(QStringList ids) { m_sidebarOrder = std::move(ids); }
    // An agent to focus once its card is shown.
    const std::optional<QString> &pendingFocus() const { return m_pendingFocus; }
    void setPendingFocus(std::optional<QString> id) { m_pendingFocus = std::move(id); }

    // The board page, with no page to return to.
    void showBoard();
    // Shows everything: no project or folder filter.
    void clearFilters();
    // The agents of `agents` that pass the project and folder filters.
    QList<Agent> visible(const QList<Agent> &agents) const;
    // Whether one agent passes them.
    bool shows(const Agent &agent) const;
    // The filters and selection as the sidebar's one selected row.
    SidebarItem sidebarSelection() const;
    // The agent `offset` places from the selected one among `visible`, in the sidebar's order
    // where it covers them all, else in theirs; the first one without a selection.
    std::optional<QString> stepFrom(const QList<Agent> &visible, int offset) const;
    // Drops a selection and filters that name what `current` no longer has.
    void keepWhatExists(const Snapshot &current);

    // Whether `agentFolder` is `folder` or lies inside it.
    static bool inFolder(const std::optional<QString> &agentFolder, const QString &folder);

private:
    bool folderExists(const Snapshot &current) const;

    Observed<Page> m_page{Page::board};
    Observed<std::optional<Page>> m_returnPage;
    Observed<bool> m_overview{false};
    Observed<std::optional<QString>> m_projectFilter;
    Observed<std::optional<QString>> m_folderFilter;
    Observed<std::optional<QString>> m_selectedAgentID;
    Observed<std::optional<QString>> m_peekID;
    Observed<std::optional<QString>> m_focusedAgentID;
    Observed<double> m_zoom{1.0};
    Observed<int> m_orderFocus{0};
    Observed<SidebarVisibility> m_sidebar{SidebarVisibility::automatic};
    QDateTime m_keyboardHeld = QDateTime::fromMSecsSinceEpoch(0);
    std::optional<QRectF> m_openingTile;
    QStringList m_sidebarOrder;
    std::optional<QString> m_pendingFocus;
};

} // namespace corvane
