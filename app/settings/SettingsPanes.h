#pragma once

#include "settings/SettingsSection.h"

class QWidget;

namespace corvane {

namespace platform {
class Defaults;
}
class Store;

// The pane of a section that the settings window builds itself.
QWidget *buildPane(SettingsSection section, Store &store, QWidget *parent);

// The fixed preview above the card pane, drawn from the stored card settings.
QWidget *buildCardPreview(platform::Defaults &defaults);

} // namespace corvane
