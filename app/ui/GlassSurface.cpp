#include "ui/GlassSurface.h"

#include "ui/PictureCache.h"
#include "ui/Theme.h"

#include <QPainter>

#include <cmath>

namespace corvane::GlassSurface {

namespace {

void draw(QPainter &painter, const QPainterPath &shape, bool dark, qreal fill)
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

QString keyOf(const QPainterPath &shape, bool dark, qreal fill, qreal ratio)
{
    QString key = QStringLiteral("corvane-glass:%1:%2:%3").arg(dark).arg(fill).arg(ratio);
    for (int at = 0; at < shape.elementCount(); ++at) {
        const QPainterPath::Element element = shape.elementAt(at);
        key += QStringLiteral(":%1,%2,%3").arg(int(element.type)).arg(element.x).arg(element.y);
    }
    return key;
}

} // namespace

void paint(QPainter &painter, const QPainterPath &shape, bool dark, qreal fill)
{
    // Surfaces float over the board, so they are painted again at every frame of a camera move;
    // their shadow's widening strokes and unions are drawn once into a kept picture that is then
    // copied. A rotated or sheared painter draws them outright.
    const QTransform &device = painter.deviceTransform();
    const qreal ratio = device.m11();
    if (device.type() > QTransform::TxScale || ratio <= 0 || device.m22() != ratio
        || painter.compositionMode() != QPainter::CompositionMode_SourceOver) {
        draw(painter, shape, dark, fill);
        return;
    }
    const QRectF reach = device.mapRect(shape.boundingRect().marginsAdded(QMarginsF(shadowRoom)));
    // The picture's corner stands on a whole device pixel, so the surface keeps its sub-pixel place.
    const QPoint pixel(int(std::floor(reach.left())), int(std::floor(reach.top())));
    const QSize pixels(int(std::ceil(reach.right())) - pixel.x(), int(std::ceil(reach.bottom())) - pixel.y());
    if (pixels.isEmpty())
        return;
    const QPointF corner = device.inverted().map(QPointF(pixel));
    const QPainterPath placed = shape.translated(-corner);
    const QString key = keyOf(placed, dark, fill, ratio);
    std::optional<QPixmap> picture = PictureCache::find(key);
    if (!picture) {
        picture = QPixmap(pixels);
        picture->setDevicePixelRatio(ratio);
        picture->fill(Qt::transparent);
        QPainter into(&*picture);
        draw(into, placed, dark, fill);
        into.end();
        PictureCache::insert(key, *picture);
    }
    painter.drawPixmap(corner, *picture);
}

} // namespace corvane::GlassSurface
