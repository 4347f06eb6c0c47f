#pragma once

#include <QRect>
#include <QRectF>

class QFont;
class QPainter;
class QString;

namespace corvane::OverlayPainting {

// The soft shadow of a floating rounded rectangle: `blur` wide, `drop` down, `opacity` dark,
// painted as widening, fading copies of its shape (under it, before it is filled).
void softShadow(QPainter &painter, const QRectF &shape, qreal radius, qreal blur, qreal drop, qreal opacity);
// Where that shadow of `shape` falls, its antialiased edge included. Qt paints again what a
// moved or resized widget uncovers, not the shadow it cast past its rectangle: that is this.
QRect softShadowArea(const QRect &shape, int blur, int drop);

// How much one line of `text` in `font` shrinks to fit `width`: 1 when it fits as it is,
// never below `minimumScale` (what still does not fit is then cut).
qreal fitScale(const QFont &font, const QString &text, qreal width, qreal minimumScale);

} // namespace corvane::OverlayPainting
