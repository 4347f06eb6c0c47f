#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace corvane {

// Where a popup of `size` opens under `anchor` (both in screen coordinates): centred under it,
// 4 px below, then moved sideways as little as it takes to stay within `room`; a popup wider
// than the room starts at its left edge.
QPoint underWithin(const QRect &anchor, QSize size, const QRect &room);

// Where a popup of `size` asked to open at `at` (its top-left corner) goes to stay within `room`:
// moved left and up as little as it takes; one larger than the room starts at its top-left.
QPoint atWithin(QPoint at, QSize size, const QRect &room);

// Shows `popup` under `anchor`, within the anchor's window and the screen's available area. While
// it shows it goes with the anchor, which moves as its bar changes (items that come and go beside
// it), and closes when the anchor hides.
void showUnder(QWidget *popup, QWidget *anchor);

} // namespace corvane
