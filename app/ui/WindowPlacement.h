#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

#include <optional>

class QWidget;

namespace corvane {

// Where a window the application opens goes, so that none opens partly off the screen: at
// most as large as the screen's available area allows (the frame included), centred over the
// window in front when there is one (else on the area), then moved wholly inside the area.
// `frame` is the room the desktop's decorations take around the window. Gives the window's
// own geometry, without the frame.
QRect placeWindow(QSize wanted, const QRect &available, const QMargins &frame, const std::optional<QRect> &over);

// Places `window`, not shown yet, by that rule on the screen of `over` (the window in front,
// may be null) or else of the pointer.
void placeNewWindow(QWidget *window, const QWidget *over);

// Where a sheet or alert of `size` goes: centred over `over` (its window, or the part of it the
// sheet is about), kept inside its `window` where it fits, and wholly inside the `available` area.
QRect placeSheet(QSize size, const QMargins &frame, const QRect &over, const QRect &window, const QRect &available);

// Has `sheet` centred over `area` (global coordinates), the part of its window it is about,
// rather than over the whole window.
void centreSheetOver(QWidget *sheet, const QRect &area);

// Moves `sheet`, a shown dialog, as little as it takes to lie inside the window it belongs to and
// its screen, where it fits: after it grew, or its window moved or shrank under it.
void keepSheetInside(QWidget *sheet);

// Places `sheet`, a dialog about to show for the first time, by that rule over the window it
// belongs to, or the area it was given. Given before it reaches the screen, the place holds with
// and without a window manager: a manager puts a window that comes without one where its own rule
// says, which may be a corner of the screen.
void placeSheet(QWidget *sheet);

} // namespace corvane
