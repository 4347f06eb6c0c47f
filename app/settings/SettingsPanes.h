#pragma once

#include "settings/SettingsSection.h"

#include <functional>

class QWidget;

namespace corvane {

namespace platform {
class Defaults;
}
class Store;

// A group that a subsystem beside the settings window builds into one of its panes.
using OutsideGroup = std::function<QWidget *(QWidget *parent)>;

// The pane of a section that the settings window builds itself. The general pane shows
// `updatesGroup` (the update engine's) where it would otherwise show the bare version.
QWidget *buildPane(SettingsSection section, Store &store, QWidget *parent, const OutsideGroup &updatesGroup = {});

// The fixed preview above the card pane, drawn from the stored card settings.
QWidget *buildCardPreview(platform::Defaults &defaults);

} // namespace corvane
