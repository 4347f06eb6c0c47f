#include "ui/GlassSurface.h"

#include "ui/Theme.h"

#include <QPainter>

namespace corvane::GlassSurface {

void paint(QPainter &painter, const QPainterPath &shape, bool dark, qreal fill)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // A blur of radius 8 approximated by a few widening, fading copies, 3 pt down
    // (what shadowRoom makes room for).
    constexpr int steps = 8;
    constexpr int drop = 3;
    static_assert(shadowRoom.left() == steps && shadowRoom.top() == steps - drop
                  && shadowRoom.bottom() == steps + drop);
    for (int i = steps; i >= 1; --i) {
        QPainterPathStroker stroker;
        stroker.setWidth(i * 2);
        const QPainterPath spread = stroker.createStroke(shape).united(shape).translated(0, drop);
        painter.fillPath(spread, QColor::fromRgbF(0, 0, 0, 0.12 / steps));
    }
    QColor material = BUI::raised.resolve(dark);
    material.setAlphaF(float(fill));
    painter.fillPath(shape, material);
    // The hairline sits inside the edge: stroke the shape clipped to itself.
    painter.setClipPath(shape);
    QColor line = dark ? Qt::white : Qt::black;
    line.setAlphaF(0.1f);
    painter.setPen(QPen(line, 1.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
    painter.restore();
}

} // namespace corvane::GlassSurface
