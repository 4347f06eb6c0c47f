/*
 * Turns projects, agents and fold state into the flat, ordered list of lines that the sidebar
 * draws. build() lays down the page rows and the section header, then appends each project's
 * block: its own row, agents outside folders, then folders with their agents. Everything it needs
 * comes in through TreeInput, so equal input gives equal rows and callers can compare two lists to
 * see what changed. key() and navigable() read finished rows and depend on the kind and nav that
 * were set while building.
 */
#include "sidebar/TreeRows.h"

#include "sidebar/FolderList.h"

#include <algorithm>

namespace corvane::TreeRows {

namespace {

// Must match the default height in TreeRow, since page, project and folder rows are built without
// setting a height of their own.
constexpr int rowHeight = 28;
constexpr int moreHeight = 24;
// A project's content sits this far in; a folder's agents a further step.
constexpr int contentIndent = 22;
// A folder at depth 1 starts at 22 + 14 = 36 and its agents at 36 + 26 = 62.
constexpr int folderStep = 14;
constexpr int agentInFolder = 26;

TreeRow page(NavRow nav)
{
    TreeRow row;
    row.nav = std::move(nav);
    return row;
}

// Keeps the order of `agents` as given. The caller picks which agents belong here and how far in
// they sit, so one helper serves both a project's root and its folders.
void appendAgents(QList<TreeRow> &rows, const Project &project, const QList<Agent> &agents, int indent)
{
    for (const Agent &agent : agents) {
        TreeRow row;
        row.kind = TreeRow::Kind::agent;
        row.nav = NavRow::agent(agent.id);
        row.height = agentHeight(agent);
        row.indent = indent;
        row.projectID = project.id;
        row.agentID = agent.id;
        rows.append(std::move(row));
    }
}

// Whether a folder encloses another folder of the project.
bool holdsFolders(const Project &project, const Folder &folder)
{
    if (!project.folders)
        return false;
    // The slash keeps siblings apart: for "src" it finds "src/ui" but not "src2".
    const QString below = folder.name + QLatin1Char('/');
    return std::ranges::any_of(*project.folders, [&](const Folder &other) { return other.name.startsWith(below); });
}

void appendProject(QList<TreeRow> &rows, const Project &project, const TreeInput &input)
{
    const QList<Agent> agents = input.agents.value(project.id);
    // A project with neither agents nor folders still gets its row, but with no chevron and
    // nothing under it. `open` stays true for it unless its id is in the folded set.
    const bool hasContent = !agents.isEmpty() || (project.folders && !project.folders->isEmpty());
    const bool open = !input.folded.contains(project.id);

    TreeRow header;
    header.kind = TreeRow::Kind::project;
    header.nav = NavRow::project(project.id);
    header.projectID = project.id;
    header.foldable = hasContent;
    header.open = open;
    rows.append(header);
    if (!open || !hasContent)
        return;

    appendAgents(rows, project, FolderList::rootAgents(project, agents), contentIndent);

    // The set of opened names also carries the showAll marker. It is taken out before the names
    // reach FolderList, which would otherwise be handed it as a folder.
    const QSet<QString> opened = input.opened ? input.opened(project.id) : QSet<QString>();
    const bool showingAll = opened.contains(FolderList::showAll);
    QSet<QString> names = opened;
    names.remove(FolderList::showAll);
    const QList<Folder> visible = FolderList::visible(project, names);
    // Worked out even when all folders are listed, because the size difference below decides
    // whether the show-more line appears and what number it carries.
    const QList<Folder> shown = FolderList::shown(project, agents, names, input.projectFilter, input.folderFilter);
    const QList<Folder> &listed = showingAll ? visible : shown;
    for (const Folder &folder : listed) {
        const int indent = contentIndent + folderStep * FolderList::depth(project, folder);
        TreeRow row;
        row.kind = TreeRow::Kind::folder;
        row.nav = NavRow::folder(project.id, folder.name);
        row.indent = indent;
        row.projectID = project.id;
        row.folder = folder.name;
        row.foldable = holdsFolders(project, folder);
        row.open = names.contains(folder.name);
        rows.append(std::move(row));
        appendAgents(rows, project, FolderList::agentsIn(folder.name, agents), indent + agentInFolder);
    }

    // The line stays while the empty folders are listed, to hide them again.
    if (shown.size() < visible.size()) {
        TreeRow more;
        more.kind = TreeRow::Kind::moreFolders;
        more.height = moreHeight;
        more.indent = contentIndent;
        more.projectID = project.id;
        // With 7 visible folders of which 4 are shown this is 3, and it stays 3 while all of them
        // are listed.
        more.hiddenFolders = int(visible.size() - shown.size());
        more.showingAll = showingAll;
        rows.append(std::move(more));
    }
}

} // namespace

QList<TreeRow> build(const TreeInput &input)
{
    QList<TreeRow> rows = {page(NavRow::all()), page(NavRow::page(Page::inbox)), page(NavRow::page(Page::activity)),
                           page(NavRow::page(Page::sessions))};
    // Without projects the list is just four pages and the header; the routines page joins them
    // with the first project.
    if (!input.projects.isEmpty())
        rows.append(page(NavRow::page(Page::routines)));
    TreeRow header;
    header.kind = TreeRow::Kind::header;
    header.height = 36;
    rows.append(header);
    for (const Project &project : input.projects)
        appendProject(rows, project, input);
    return rows;
}

// Tabs separate the parts. A folder's key includes its project, as two projects can have folders
// of the same name; an agent's key is its id alone, so it stays the same when the agent moves to
// another folder.
QString key(const TreeRow &row)
{
    const QChar tab = QLatin1Char('\t');
    switch (row.kind) {
    case TreeRow::Kind::page:
        if (row.nav && std::holds_alternative<NavRow::PageRow>(row.nav->value))
            return QStringLiteral("page") + tab + QString::number(int(std::get<NavRow::PageRow>(row.nav->value).page));
        return QStringLiteral("all");
    case TreeRow::Kind::header: return QStringLiteral("header");
    case TreeRow::Kind::project: return QStringLiteral("project") + tab + row.projectID;
    case TreeRow::Kind::folder: return QStringLiteral("folder") + tab + row.projectID + tab + row.folder;
    case TreeRow::Kind::agent: return QStringLiteral("agent") + tab + row.agentID;
    case TreeRow::Kind::moreFolders: return QStringLiteral("more") + tab + row.projectID;
    }
    return {};
}

QList<NavRow> navigable(const QList<TreeRow> &rows)
{
    QList<NavRow> list;
    list.reserve(rows.size());
    for (const TreeRow &row : rows) {
        if (row.nav)
            list.append(*row.nav);
    }
    return list;
}

int agentHeight(const Agent &agent)
{
    return agent.kind == Agent::Kind::shell ? rowHeight : 40;
}

} // namespace corvane::TreeRows
