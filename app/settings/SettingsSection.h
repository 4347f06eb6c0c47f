#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace corvane {

namespace platform {
class Defaults;
}

// The sections of the settings window, stored under "settingsSection" by name.
enum class SettingsSection {
    general,
    look,
    board,
    cards,
    notifications,
    accounts,
    permissions,
    energy,
    browser,
    servers
};

QString rawValue(SettingsSection section);
// Exactly one of the ten names, or none.
std::optional<SettingsSection> settingsSectionFromRaw(const QString &raw);
QString title(SettingsSection section);
// The icon's symbol name.
QString icon(SettingsSection section);

// The section the window shows: the stored one, or general for none or an unknown name.
SettingsSection storedSettingsSection(const platform::Defaults &defaults);
void storeSettingsSection(platform::Defaults &defaults, SettingsSection section);

// The rail's titled groups, in the order they are listed.
struct SettingsSectionGroup {
    QString title;
    std::vector<SettingsSection> sections;
};
const std::vector<SettingsSectionGroup> &settingsSectionGroups();

} // namespace corvane
