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

} // namespace corvane
