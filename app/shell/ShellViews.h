#pragma once

#include "ui/SheetFactories.h"

#include <functional>

class QWidget;

namespace corvane {

class AppUpdates;
class Store;

// The views of other subsystems that the shell places: each factory builds the
// widget for its slot. `built()` gives the real ones; tests give their own.
struct ShellViews {
    using View = std::function<QWidget *(Store &, QWidget *parent)>;

    View sidebar;
    View canvas;
    View emptyBoard;
    View inbox;
    View activity;
    View sessions;
    View routines;
    View settings;

    SheetFactories sheets;

    // With `updates`, the sidebar also shows the update notices of that running updater.
    static ShellViews built(AppUpdates *updates = nullptr);
};

} // namespace corvane
