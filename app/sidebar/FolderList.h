#pragma once

#include "link/Agent.h"
#include "link/Project.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace corvane {

// Which folders and agents a project lists under its header. Folders follow the
// runner's order; agents are in urgency order.
namespace FolderList {

// The reserved entry of a project's opened folders that lists every visible folder,
// empty ones included; a control character keeps it from ever naming a real folder.
inline const QString showAll = QStringLiteral("\u0001todas");

// The project's folders whose enclosing folders are all opened; top-level folders always.
// Only folders the runner lists count as enclosing: a level it does not list has no row
// to open, so it never hides what lies below it.
QList<Folder> visible(const Project &project, const QSet<QString> &opened);

// How many listed folders enclose this one: how deep its row sits.
int depth(const Project &project, const Folder &folder);

// The visible folders worth listing: all of them with the show-all marker, else
// those holding an agent (themselves or below), opened ones, and the one the board
// is narrowed to (`projectFilter`, `folderFilter`).
QList<Folder> shown(const Project &project, const QList<Agent> &agents, const QSet<QString> &opened,
                    const std::optional<QString> &projectFilter, const std::optional<QString> &folderFilter);

// The project's agents listed right under its header: without a folder, or in a
// folder the runner does not list.
QList<Agent> rootAgents(const Project &project, const QList<Agent> &agents);

// The agents whose folder is exactly `name` (not those below it).
QList<Agent> agentsIn(const QString &name, const QList<Agent> &agents);

// Whether the runner lists a folder of this name in the project.
bool lists(const Project &project, const QString &name);

// The folder of this name the runner lists in the project; null when it lists none.
const Folder *find(const Project &project, const QString &name);

} // namespace FolderList

} // namespace corvane
