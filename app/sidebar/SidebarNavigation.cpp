/*
 * Turns key presses in the sidebar into changes of the Store and of the tree's arrangement. The
 * present row is worked out afresh from the Store by current(); step() looks it up in the flat
 * list and hands its neighbour to go(), while fold() acts on it by its type. Rows are compared by
 * value, so current() must build the same value the list holds for that row, or step() won't find
 * it.
 */
#include "sidebar/SidebarNavigation.h"

#include "sidebar/FolderList.h"
#include "sidebar/SidebarTree.h"
#include "sidebar/TreeRows.h"
#include "store/Store.h"

#include <algorithm>

namespace corvane {

namespace {

// Joins several lambdas into one object with all their call operators, so `std::visit` picks the
// one for the type the row holds. A row type that no lambda accepts is a compile error, not a
// silent miss.
template <typename... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
// Lets the braces below name no types: the lambdas' own types are deduced from them.
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

} // namespace

QList<NavRow> SidebarNavigation::rows(const QList<Project> &projects, const QHash<QString, QList<Agent>> &agents) const
{
    return TreeRows::navigable(TreeRows::build(m_tree.input(projects, agents)));
}

QList<NavRow> SidebarNavigation::rows() const
{
    return rows(m_tree.projects(), m_tree.agentsByProject());
}

NavRow SidebarNavigation::current() const
{
    // A page other than the board wins over the selection: with the inbox open and a project still
    // selected, the present row is the inbox.
    if (const Page page = m_store.page.get(); page != Page::board)
        return NavRow::page(page);
    const SidebarItem selection = m_store.sidebarSelection();
    switch (selection.kind()) {
    case SidebarItem::Kind::project: return NavRow::project(selection.id());
    case SidebarItem::Kind::folder: return NavRow::folder(selection.id(), selection.path());
    case SidebarItem::Kind::agent: return NavRow::agent(selection.id());
    case SidebarItem::Kind::all: break;
    }
    return NavRow::all();
}

void SidebarNavigation::select(const NavRow &row)
{
    std::visit(
        Overloaded{
            [&](const NavRow::PageRow &target) {
                if (m_store.page.peek() != target.page)
                    m_store.setPage(target.page);
            },
            [&](const NavRow::All &) { m_store.setSidebarSelection(SidebarItem::all()); },
            [&](const NavRow::ProjectRow &target) { m_store.setSidebarSelection(SidebarItem::project(target.id)); },
            [&](const NavRow::FolderRow &target) {
                m_store.setSidebarSelection(SidebarItem::folder(target.projectID, target.name));
            },
            [&](const NavRow::AgentRow &target) { m_store.focus(target.id); },
        },
        row.value);
}

void SidebarNavigation::go(const NavRow &row)
{
    // The hold is set before the selection changes, so it already stands when the views react to
    // the new page or agent.
    m_store.setKeyboardHeld(QDateTime::currentDateTime().addMSecs(holdMs));
    select(row);
    if (std::holds_alternative<NavRow::PageRow>(row.value) && m_store.returnPage.peek())
        m_store.setReturnPage(std::nullopt);
}

bool SidebarNavigation::step(const QList<NavRow> &rows, int offset)
{
    if (rows.isEmpty())
        return false;
    // The target is clamped to the list: in 5 rows, down from index 4 stays at 4. That row is then
    // selected again and the key still counts as used, so only an empty list gives false.
    const qsizetype at = rows.indexOf(current());
    // A selection without a row (inside a folded project, say) starts over at the top.
    const qsizetype target = at < 0 ? 0 : std::clamp<qsizetype>(at + offset, 0, rows.size() - 1);
    go(rows[target]);
    return true;
}

bool SidebarNavigation::fold(bool open)
{
    const Snapshot &snapshot = m_store.snapshot.peek();
    SidebarArrangement &arrangement = m_tree.arrangement();
    return std::visit(
        Overloaded{
            [](const NavRow::All &) { return false; },
            [](const NavRow::PageRow &) { return false; },
            [&](const NavRow::AgentRow &row) {
                const Agent *agent = snapshot.findAgent(row.id);
                // Right has nothing to open on an agent, and an agent gone from the snapshot has
                // no known row above it.
                if (open || !agent)
                    return false;
                // Up to the folder row the agent is listed under; an agent outside every
                // listed folder sits right under its project.
                const auto project = std::ranges::find(snapshot.projects, agent->projectId, &Project::id);
                if (agent->folder && project != snapshot.projects.end() && FolderList::lists(*project, *agent->folder))
                    m_store.setSidebarSelection(SidebarItem::folder(agent->projectId, *agent->folder));
                else
                    m_store.setSidebarSelection(SidebarItem::project(agent->projectId));
                return true;
            },
            [&](const NavRow::FolderRow &row) {
                // A project gone from the snapshot stops here, so no opened folders are stored for
                // it.
                if (std::ranges::none_of(snapshot.projects, [&](const Project &p) { return p.id == row.projectID; }))
                    return false;
                // Works on a copy of the project's whole set and stores it back. Right adds the
                // folder; left takes it out if it was open, and `remove` tells which. So on an
                // open folder the first left closes it and the second climbs to the project.
                QSet<QString> opened = arrangement.opened(row.projectID);
                if (open) {
                    opened.insert(row.name);
                    arrangement.setOpened(row.projectID, opened);
                } else if (opened.remove(row.name)) {
                    arrangement.setOpened(row.projectID, opened);
                } else {
                    m_store.setSidebarSelection(SidebarItem::project(row.projectID));
                }
                return true;
            },
            [&](const NavRow::ProjectRow &row) {
                // This set works the other way round from the folders' one: it lists the closed
                // projects, so a project not in it is open. Left on a closed project changes
                // nothing but still uses up the key.
                QSet<QString> folded = arrangement.folded();
                if (open)
                    folded.remove(row.id);
                else
                    folded.insert(row.id);
                arrangement.setFolded(folded);
                return true;
            },
        },
        current().value);
}

} // namespace corvane
