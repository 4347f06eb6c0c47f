#pragma once

#include <QWidget>

namespace corvane {

class PillPicker;

namespace platform {
class Defaults;
}

// The toolbar's appearance choices in a popup: the window's appearance (system, light,
// dark), applied at once, and the look of the board's cards (like the window, light, dark)
// as three drawn miniature cards. Both are the settings window's own keys.
class AppearancePopover : public QWidget {
    Q_OBJECT
public:
    explicit AppearancePopover(platform::Defaults &defaults, QWidget *parent = nullptr);

    PillPicker *windowPicker() const { return m_window; }
    // The card looks' swatches, in order: "auto", "light", "dark".
    QList<QWidget *> swatches() const { return m_swatches; }

private:
    platform::Defaults &m_defaults;
    PillPicker *m_window;
    QList<QWidget *> m_swatches;
};

} // namespace corvane
