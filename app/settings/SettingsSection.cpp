/*
 * Ties each settings section to its stored name, title and icon through one table indexed by the
 * enumeration's value. Saving writes the name, not the number, and loading searches the table for
 * it, so stored choices survive a reordering. The groups are listed separately, so a new section
 * needs both a table row and a place in a group.
 */
#include "settings/SettingsSection.h"

#include "platform/Defaults.h"

#include <QCoreApplication>

#include <array>

namespace corvane {

namespace {

const QString kSectionKey = QStringLiteral("settingsSection");

struct SectionInfo {
    const char *raw;
    const char *title;
    const char *icon;
};

// In the order of the enumeration.
constexpr std::array<SectionInfo, 10> kSections{{
    {"general", "General", "gearshape"},
    {"look", "Apariencia", "paintpalette"},
    {"board", "Tablero", "square.grid.2x2"},
    {"cards", "Tarjetas", "rectangle.on.rectangle"},
    {"notifications", "Notificaciones", "bell"},
    {"accounts", "Cuentas", "person.2"},
    {"permissions", "Permisos", "lock.shield"},
    {"energy", "Energía", "bolt.fill"},
    {"browser", "Navegador", "globe"},
    {"servers", "Servidores", "server.rack"},
}};

// The index is unchecked and relies on the rows matching the enumeration: board is 2 and reads the
// third row.
const SectionInfo &info(SettingsSection section)
{
    return kSections[std::size_t(section)];
}

} // namespace

QString rawValue(SettingsSection section)
{
    return QString::fromLatin1(info(section).raw);
}

std::optional<SettingsSection> settingsSectionFromRaw(const QString &raw)
{
    // The match is exact and case-sensitive: "look" stops at i = 1, while "Look" gives none.
    for (std::size_t i = 0; i < kSections.size(); ++i) {
        if (raw == QLatin1String(kSections[i].raw))
            return SettingsSection(i);
    }
    return std::nullopt;
}

QString title(SettingsSection section)
{
    // translate() decodes the source as UTF-8, which the accent in "Energía" needs.
    return QCoreApplication::translate("SettingsSection", info(section).title);
}

QString icon(SettingsSection section)
{
    return QString::fromLatin1(info(section).icon);
}

SettingsSection storedSettingsSection(const platform::Defaults &defaults)
{
    return settingsSectionFromRaw(defaults.string(kSectionKey)).value_or(SettingsSection::general);
}

void storeSettingsSection(platform::Defaults &defaults, SettingsSection section)
{
    defaults.setString(kSectionKey, rawValue(section));
}

const std::vector<SettingsSectionGroup> &settingsSectionGroups()
{
    using S = SettingsSection;
    // Built on the first call, so these titles keep that moment's language, while title()
    // translates on every call.
    static const std::vector<SettingsSectionGroup> groups{
        {QStringLiteral("Corvane"), {S::general, S::look, S::board, S::cards, S::notifications}},
        {QCoreApplication::translate("SettingsSection", "Conexiones"), {S::accounts, S::browser, S::servers}},
        // This computer's own services: what the desktop allows and keep-awake.
        {QCoreApplication::translate("SettingsSection", "Equipo"), {S::permissions, S::energy}},
    };
    return groups;
}

} // namespace corvane
