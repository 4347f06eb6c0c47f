#pragma once

#include <QColor>
#include <QPalette>

#include <array>
#include <optional>

class QWidget;

namespace corvane {

// A colour with one value for the light appearance and one for the dark.
// Anything that is not clearly dark uses the light value.
struct AdaptiveColor {
    QColor light;
    QColor dark;

    QColor resolve(bool isDark) const { return isDark ? dark : light; }
    // Resolved for the palette the widget paints with (cards may carry their own).
    QColor resolve(const QWidget *widget) const;
};

// Whether a palette is a dark one: its window colour is darker than mid grey.
bool isDark(const QPalette &palette);
bool isDark(const QWidget *widget);

// The greys of the settings window, sheets and form controls.
namespace BUI {
extern const AdaptiveColor window, sheet, well, rail, group, soft, softHover, raised, selected, thumb, line,
    lineStrong, text2, text3;
}

// The colours of the board, the cards, the status marks and the terminal.
namespace Theme {
extern const AdaptiveColor luceroInk, lucero, luceroRing, goldFill, amber, ready, fresh, freshRing, freshDot,
    haloFresh, freshFill, freshInk, danger, boardGround, board, frame, dot, tile, tileLine, haloNeedsYou, terminal,
    terminalInk, hairline;
// The selection ring of the selected card: the current accent's c500, read
// through the observed accent so a painter that reads it follows changes.
QColor ring();
// The terminal's sixteen colours, standard ANSI order, as 0xRRGGBB.
extern const std::array<quint32, 16> ansi;
} // namespace Theme

// The card-look setting ("tileLook": "light", "dark", anything else follows
// the window), as the appearance the agent cards take.
namespace TileLook {
enum class Appearance { light, dark };
std::optional<Appearance> appearance();
} // namespace TileLook

// A colour `fraction` of the way from `from` to `to` in sRGB (0 gives `from`).
QColor mixed(const QColor &from, const QColor &to, qreal fraction);

// The application's own Fusion palettes.
QPalette lightPalette();
QPalette darkPalette();

} // namespace corvane
