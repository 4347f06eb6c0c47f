/*
 * Paints the soft shadow of a floating panel, tells which area it covers, and works out how far a
 * line of text must shrink to fit.
 */
#include "overview/OverlayPainting.h"

#include "ui/Painting.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace corvane::OverlayPainting {

void softShadow(QPainter &painter, const QRectF &shape, qreal radius, qreal blur, qreal drop, qreal opacity)
{
    constexpr int steps = 10;
    // Stacked copies darken where they overlap: half the alpha reads as the asked opacity.
    const QColor shade = QColor::fromRgbF(0, 0, 0, float(opacity / 2 / steps));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // With blur 20 the copies reach from 10 px beyond the shape down to 1 px. The corner radius
    // grows by the same amount, which keeps the curves concentric.
    for (int i = steps; i >= 1; --i) {
        const qreal spread = i * blur / steps;
        const QRectF copy = shape.adjusted(-spread / 2, -spread / 2, spread / 2, spread / 2).translated(0, drop);
        painter.fillPath(Painting::rounded(copy, radius + spread / 2), shade);
    }
    painter.restore();
}

QRect softShadowArea(const QRect &shape, int blur, int drop)
{
    // Integer halving rounds down, 15 to 7; the extra pixel makes up for it.
    const int spread = blur / 2 + 1;
    return shape.adjusted(-spread, drop - spread, spread, drop + spread);
}

qreal fitScale(const QFont &font, const QString &text, qreal width, qreal minimumScale)
{
    const qreal advance = QFontMetricsF(font).horizontalAdvance(text);
    if (advance <= width || advance <= 0)
        return 1;
    // Text 200 wide in a width of 150 gives 0.75, raised to 0.8 if that is the minimum.
    return std::max(minimumScale, width / advance);
}

} // namespace corvane::OverlayPainting
