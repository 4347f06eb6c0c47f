/*
 * Builds the mark as vector paths on a 100-unit grid and fills them for three uses: the widget, a
 * template image at scale 2 and a square tray icon. The head and feet paths are the common source,
 * so a change to them shows in each. The widget fills the parts separately to give the right foot
 * its own colour, while the images fill one joined path in a single ink.
 */
#include "ui/CorvaneMark.h"

#include "ui/AccentState.h"
#include "ui/Painting.h"
#include "ui/Theme.h"

#include <QPainter>

namespace corvane {

namespace {

// Takes two corners in grid units, not a corner and a size. At size 200, u is 2, so x from 34.5 to
// 43 becomes 69 to 86.
QRectF grid(qreal u, qreal x0, qreal y0, qreal x1, qreal y1)
{
    return QRectF(QPointF(x0 * u, y0 * u), QPointF(x1 * u, y1 * u));
}

} // namespace

QPainterPath CorvaneMark::head(qreal size)
{
    const qreal u = size / 100;
    QPainterPath path = Painting::uneven(grid(u, 5, 9, 95, 55), 24 * u, 24 * u, 7 * u, 7 * u);
    path.addRoundedRect(grid(u, 34.5, 22, 43, 40), 4.25 * u, 4.25 * u);
    path.addRoundedRect(grid(u, 57, 22, 65.5, 40), 4.25 * u, 4.25 * u);
    // A point in an eye lies inside both the head's outline and the slot's, an even count, so it
    // stays unfilled.
    path.setFillRule(Qt::OddEvenFill);
    return path;
}

QPainterPath CorvaneMark::leftFoot(qreal size)
{
    const qreal u = size / 100;
    return Painting::uneven(grid(u, 5, 65, 44.5, 93), 5 * u, 5 * u, 5 * u, 15 * u);
}

QPainterPath CorvaneMark::rightFoot(qreal size)
{
    const qreal u = size / 100;
    return Painting::uneven(grid(u, 55.5, 65, 95, 93), 5 * u, 5 * u, 15 * u, 5 * u);
}

void CorvaneMark::paint(QPainter &painter, const QPointF &origin, qreal size, const QColor &tile, const QColor &lit)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(origin);
    painter.fillPath(head(size), tile);
    painter.fillPath(leftFoot(size), tile);
    painter.fillPath(rightFoot(size), lit);
    painter.restore();
}

CorvaneMark::CorvaneMark(qreal size, QColor tile, QColor lit, QWidget *parent)
    : QWidget(parent), m_size(size), m_tile(tile), m_lit(lit)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

CorvaneMark::CorvaneMark(qreal size, QWidget *parent) : QWidget(parent), m_size(size)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Rounded up so that a fractional size is not clipped: 17.5 asks for 18.
QSize CorvaneMark::sizeHint() const
{
    return QSize(qCeil(m_size), qCeil(m_size));
}

void CorvaneMark::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Colours are looked up at each paint rather than stored. value_or evaluates its argument
    // first, so the theme and the accent are read even when fixed colours were given.
    m_tracking.paint([&] {
        paint(painter, QPointF(0, 0), m_size, m_tile.value_or(Theme::markBody.resolve(this)),
              m_lit.value_or(tones(AccentState::shared().accent()).c500));
    });
}

QPainterPath markTemplatePath(qreal size, bool awake)
{
    QPainterPath mark = CorvaneMark::head(size);
    mark.addPath(CorvaneMark::leftFoot(size));
    mark.addPath(CorvaneMark::rightFoot(size));
    if (!awake)
        return mark;
    // A 6 pt dot inside a 1.5 pt clear ring, cut into the mark's lower right.
    const qreal width = size + 3;
    // For size 18 the width is 21 and the ring spans x 12 to 21 and y 9 to 18, reaching 3 past the
    // mark. The dot around its centre (16.5, 13.5) leaves 1.5 clear on each side.
    const QRectF ring(width - 9, size - 9, 9, 9);
    QPainterPath cut;
    cut.addEllipse(ring);
    QPainterPath shape = mark.subtracted(cut);
    shape.addEllipse(QRectF(ring.center() - QPointF(3, 3), QSizeF(6, 6)));
    shape.setFillRule(Qt::OddEvenFill);
    return shape;
}

QImage markTemplateImage(qreal size, bool awake)
{
    constexpr qreal scale = 2;
    const qreal width = awake ? size + 3 : size;
    QImage image(QSize(qCeil(width * scale), qCeil(size * scale)), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Must precede the painter, which then works in points: an awake mark of size 18 fills 42 by
    // 36 pixels but is drawn as 21 by 18.
    image.setDevicePixelRatio(scale);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(markTemplatePath(size, awake), Qt::black);
    return image;
}

QImage markTrayImage(int side, bool awake, const QColor &ink)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal scale = side / (awake ? markTrayHeight + 3 : markTrayHeight);
    // Moved before scaling, so the offset is in pixels. With side 42 and awake, the scale is 2,
    // the drawing 36 high and the offset 3.
    painter.translate(0, (side - markTrayHeight * scale) / 2);
    painter.scale(scale, scale);
    painter.fillPath(markTemplatePath(markTrayHeight, awake), ink);
    return image;
}

} // namespace corvane
