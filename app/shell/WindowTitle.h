#pragma once

#include <QString>

namespace corvane {

class Store;

// The main window's title: the page, the focused agent with its project, the
// folder or project filtered to, else "Todos los agentes".
QString windowTitle(const Store &store);
// The Store's summary while connected; empty in every other phase.
QString windowSubtitle(const Store &store);

} // namespace corvane
