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
extern const AdaptiveColor window, sheet, well, rail, group, soft, softHover, raised, selected, thumb, line, lineStrong,
    text2, text3;
// A thin border that holds on the raised grey too: in the dark look `line` is that grey.
extern const AdaptiveColor edge;
} // namespace BUI

// The colours of the board, the cards, the status marks and the terminal.
namespace Theme {
extern const AdaptiveColor luceroInk, lucero, luceroRing, goldFill, amber, ready, fresh, freshRing, freshDot, haloFresh,
    freshFill, freshInk, danger, boardGround, board, frame, dot, tile, tileLine, markBody, haloNeedsYou, terminal,
    terminalInk, hairline;
// The selection ring of the selected card: the current accent's c500, read
// through the observed accent so a painter that reads it follows changes.
QColor ring();
// The terminal's sixteen colours, standard ANSI order, as 0xRRGGBB.
extern const std::array<quint32, 16> ansi;
} // namespace Theme

// The layout scale, in logical pixels, shared by every view so they line up.
// Gaps and paddings step by two; `nudge` is the one-pixel optical correction a
// few paddings add or take (text beside an icon, a label inside a chip).
namespace Space {
inline constexpr int nudge = 1;
inline constexpr int xxs = 2;
inline constexpr int xs = 4;
inline constexpr int sm = 6;
inline constexpr int md = 8;
inline constexpr int mdPlus = 10;
inline constexpr int lg = 12;
inline constexpr int lgPlus = 14;
inline constexpr int xl = 16;
inline constexpr int xlPlus = 18;
inline constexpr int xxl = 20;
inline constexpr int xxlPlus = 22;
inline constexpr int xxxl = 24;
// The side margin of a page's column.
inline constexpr int page = 28;
// Room around a whole empty-state block, and above the all-clear picture.
inline constexpr int section = 40;
inline constexpr int hero = 60;
// A label from its segment's edges, in pickers and switches.
inline constexpr int segmentLabel = lg - nudge;
} // namespace Space

// Corner radii. Capsules use half their height and are not listed.
namespace Radius {
inline constexpr int sm = 6; // a highlight inside a pill
inline constexpr int md = 8; // small buttons and the picker's thumb
inline constexpr int control = 10; // menus, notes, framed code
inline constexpr int lg = 12; // fields, setting rows, step boxes
inline constexpr int xl = 16; // groups and option cards
inline constexpr int card = 20; // cards and the board's frame
} // namespace Radius

// The heights of controls.
namespace ControlHeight {
inline constexpr int tiny = 22; // chips, step rows
inline constexpr int small = 26; // small buttons, switches, picker segments
inline constexpr int compact = 28; // buttons inside the board pills
inline constexpr int stepper = 30; // the stepper's round buttons
inline constexpr int regular = 32; // buttons and menus
inline constexpr int large = 36; // the board pills
} // namespace ControlHeight

// The text sizes, in logical pixels; weights are chosen where the text is set.
namespace TextSize {
inline constexpr int tiny = 10; // badges inside marks
inline constexpr int micro = 11; // key caps, counts
inline constexpr int small = 12; // secondary lines, section titles, pill labels
inline constexpr int body = 13; // running text and controls
inline constexpr int emphasis = 14; // names and row titles
inline constexpr int titleSmall = 15; // a confirmation's question
inline constexpr int title = 16; // a sheet's or a page state's title
inline constexpr int titleLarge = 17; // the empty board's title
inline constexpr int display = 20; // a page's own title
} // namespace TextSize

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
