#pragma once

#include "ui/Popover.h"

#include <QWidget>

namespace corvane {

class PillPicker;

namespace platform {
class Defaults;
}

// One miniature card for a card look; a click chooses it. Its caption shrinks to 80 % of its
// size before it is cut.
class TileSwatch : public QWidget {
    Q_OBJECT
public:
    TileSwatch(QString look, QString title, platform::Defaults &defaults, QWidget *parent);

    bool selected() const;
    // The caption's font as drawn now (its weight follows the selection), and the scale it is drawn at.
    QFont captionFont() const;
    qreal captionScale() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QString m_look;
    QString m_title;
    platform::Defaults &m_defaults;
};

// The toolbar's appearance choices in a popup: the window's appearance (system, light,
// dark), applied at once, and the look of the board's cards (like the window, light, dark)
// as three drawn miniature cards. Both are the settings window's own keys.
class AppearancePopover : public Popover {
    Q_OBJECT
public:
    explicit AppearancePopover(platform::Defaults &defaults, QWidget *parent = nullptr);

    PillPicker *windowPicker() const { return m_window; }
    // The card looks' swatches, in order: "auto", "light", "dark".
    QList<TileSwatch *> swatches() const { return m_swatches; }

private:
    platform::Defaults &m_defaults;
    PillPicker *m_window;
    QList<TileSwatch *> m_swatches;
};

} // namespace corvane
