#pragma once

#include "settings/SettingsSection.h"

#include <functional>

class QWidget;

namespace corvane {

namespace platform {
class Defaults;
}
class OptionCards;
class Store;
class SystemAccess;

// A group that a subsystem beside the settings window builds into one of its panes.
using OutsideGroup = std::function<QWidget *(QWidget *parent)>;

// The board's layouts as picture cards, which the board draws; each card's value is the
// layout's `int(BoardLayout)`. The board pane binds them to the stored layout.
using LayoutCards = std::function<OptionCards *(QWidget *parent)>;

// What subsystems beside the settings window build into its own panes.
struct OutsideParts {
    OutsideGroup updatesGroup; // the general pane's, in place of the bare version
    LayoutCards layoutCards; // the board pane's layout choice
};

// The pane of a section that the settings window builds itself.
QWidget *buildPane(SettingsSection section, Store &store, QWidget *parent, const OutsideParts &outside = {});

// The notifications pane; its row about a missing notification server follows `access`.
QWidget *notificationsPane(Store &store, SystemAccess &access, QWidget *parent);

// The fixed preview above the card pane, drawn from the stored card settings.
QWidget *buildCardPreview(platform::Defaults &defaults);

} // namespace corvane
