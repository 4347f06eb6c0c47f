#pragma once

#include "sidebar/NavRow.h"
#include "sidebar/SidebarArrangement.h"

#include <QString>

namespace corvane {

// The words of the sidebar's tree, in one place for its views.
namespace SidebarText {

struct Label {
    QString title;
    QString help; // the tooltip; empty for none
};

// The title and tooltip of a fixed navigation row ("Todos los agentes" and the page
// rows); empty for rows of projects, folders and agents, which show their names.
Label navigation(const NavRow &row);

// The choice of the sort menu's picker for a mode.
QString sortChoice(ProjectSort sort);
// The button that folds (while some project is open) or unfolds every project.
Label foldAll(bool anyOpen);

// The badge of finished results not yet looked at, and the accessible text of the
// badge of agents that wait for the user.
QString fresh(int count);
QString waiting(int count);

// The line under a project's folders: how many folders without agents it hides, or,
// while it lists them all, that it hides them again.
QString moreFolders(int hidden, bool showingAll);

inline const QString projects = QStringLiteral("Proyectos");
inline const QString sortMenu = QStringLiteral("Ordenar proyectos");
inline const QString sortPicker = QStringLiteral("Ordenar");
inline const QString addProject = QStringLiteral("Agregar proyecto");
// The tooltip of the number of running agents beside "Todos los agentes".
inline const QString workingNow = QStringLiteral("Trabajando ahora");

} // namespace SidebarText

} // namespace corvane
