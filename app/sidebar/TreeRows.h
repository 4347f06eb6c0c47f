#pragma once

#include "link/Agent.h"
#include "link/Project.h"
#include "sidebar/NavRow.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace corvane {

// One line of the sidebar's tree as it is drawn, top to bottom. Rows that the
// arrow keys reach carry their `nav`; the section header and a project's
// show-more line do not.
struct TreeRow {
    enum class Kind { page, header, project, folder, agent, moreFolders };

    Kind kind = Kind::page;
    std::optional<NavRow> nav;
    int height = 28;
    // How far the row's content is indented, in logical pixels.
    int indent = 0;
    // The project the row belongs to; empty for pages and the header.
    QString projectID;
    // A folder row's folder name.
    QString folder;
    // An agent row's agent.
    QString agentID;
    // A project or folder row has something to fold or open.
    bool foldable = false;
    // A project row is unfolded; a folder row is opened.
    bool open = false;
    // The show-more line: how many folders it hides, and whether it lists them all now.
    int hiddenFolders = 0;
    bool showingAll = false;

    bool operator==(const TreeRow &) const = default;
};

// What the tree is built from, all handed in, so it is a pure function.
struct TreeInput {
    QList<Project> projects; // in display order
    QHash<QString, QList<Agent>> agents; // by project id, in snapshot order
    QSet<QString> folded;
    std::function<QSet<QString>(const QString &projectID)> opened;
    std::optional<QString> projectFilter;
    std::optional<QString> folderFilter;
};

namespace TreeRows {

// The rows of the tree: the page rows, the "Proyectos" header, then per project its
// header and, unless folded, its root agents, its shown folders each followed by
// their agents, and the show-more line when some visible folders are left out.
QList<TreeRow> build(const TreeInput &input);

// A name for a row that outlives rebuilds of the tree: what its fades and its
// accessible item are kept by.
QString key(const TreeRow &row);

// The rows the arrow keys walk, in order.
QList<NavRow> navigable(const QList<TreeRow> &rows);

// Agent rows are taller than the rest, but a terminal's has no preview line.
int agentHeight(const Agent &agent);

} // namespace TreeRows

} // namespace corvane
