#pragma once

#include <QRect>
#include <QRectF>
#include <QSizeF>

namespace corvane {

// The card's measures that do not need a widget: the room its header leaves for its controls,
// where its far buttons and drawer go, how its zoomed-out presentation is scaled, how its points
// become pixels at a zoom, and the frame a drag or resize settles on.
namespace CardGeometry {

inline constexpr double kHeader = 46;
// The far presentation is designed on a normal card and scaled to the real one.
inline constexpr QSizeF kDesign{720, 456};
inline constexpr double kFarButtonWidth = 196;
inline constexpr double kFarButtonHeight = 52;
// A card is narrow (no face switch, a shorter header) below this width.
inline constexpr double kNarrowWidth = 560;
// The board's grid and the smallest card a resize may leave.
inline constexpr double kGrid = 24;
inline constexpr QSizeF kMinimum{320, 200};
// The peeking mascot stands this far above the card's top edge.
inline constexpr double kPeekAbove = 52;

// The header's right end, which the card's own controls cover: from the right, the more and
// search buttons, then on a conversation agent's card the files button and, on a wide card, the
// face switch `switchWidth` points wide.
struct HeaderRoom {
    // Where the controls begin, in card points.
    double controlsLeft = 0;
    // Whole points the header leaves free for them.
    double reserved = 0;
    // Below `kNarrowWidth`: no face switch, a shorter header.
    bool narrow = false;
    bool operator==(const HeaderRoom &) const = default;
};
HeaderRoom headerRoom(double width, bool deep, double switchWidth);

// The far mode of the board's camera, with hysteresis: it starts below 0.6 and ends only at 0.64.
bool farShown(double magnification, bool wasFar);
// A card narrower than 200 screen points shows the smallest far presentation.
bool tiny(double layoutWidth, double magnification);

// Design points to card points: min(W / 720, H / 456), never below 0.2; 1 for a resting shell.
double summaryScale(QSizeF card, bool resting);
// The far button `index` of `count` (the last one rightmost), 30 from the right and bottom
// edges of the design space and 12 apart, scaled to the card and made integral.
QRectF farButton(QSizeF card, int index, int count);

// The pixels that a rectangle measured in points covers at `zoom`, rounded outwards. The card
// and its parts measure in points and paint through a painter scaled by the zoom; their child
// widgets are placed here, so a control's hit area is where it is drawn.
QRect zoomed(const QRectF &points, double zoom);

// The height of the shell drawer's title bar, above its terminal.
inline constexpr double kDrawerTitle = 28;
// The shell drawer's height in a body `bodyHeight` high: 42 % of it, at least 150, leaving
// at least 140 above it; 0 when that leaves no room for its whole title bar.
double drawerHeight(double bodyHeight);

// Where a dragged or resized card settles: origin and size rounded to the 24-point grid
// (halves away from zero).
QRectF settledFrame(const QRectF &frame);

} // namespace CardGeometry

} // namespace corvane
