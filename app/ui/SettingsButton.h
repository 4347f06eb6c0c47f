#pragma once

#include <QPushButton>

#include <functional>
#include <optional>

namespace corvane {

// A button that opens the settings window, at a chosen section when given:
// the section's name is stored under "settingsSection" first, and the settings
// window shows whatever that key holds.
class SettingsButton : public QPushButton {
    Q_OBJECT
public:
    SettingsButton(const QString &title, std::optional<QString> section, QWidget *parent = nullptr);

    // The application sets how the settings window is opened.
    static void setOpener(std::function<void()> opener);
    static void open(const std::optional<QString> &section);
};

} // namespace corvane
