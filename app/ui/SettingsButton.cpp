/*
 * Stores the wanted section, then calls one process-wide opener, so a button needs no knowledge of
 * the settings window.
 */
#include "ui/SettingsButton.h"

#include "platform/Defaults.h"

namespace corvane {

namespace {
std::function<void()> &opener()
{
    static std::function<void()> instance;
    return instance;
}
} // namespace

SettingsButton::SettingsButton(const QString &title, std::optional<QString> section, QWidget *parent)
    : QPushButton(title, parent)
{
    connect(this, &QPushButton::clicked, this, [section = std::move(section)] { open(section); });
}

void SettingsButton::setOpener(std::function<void()> open)
{
    opener() = std::move(open);
}

void SettingsButton::open(const std::optional<QString> &section)
{
    // Without a section the stored one is left as it was. Writing comes before opening, so the
    // opener already finds the new value.
    if (section)
        platform::Defaults::shared().setString(QStringLiteral("settingsSection"), *section);
    if (opener())
        opener()();
}

} // namespace corvane
