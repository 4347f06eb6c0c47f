#include "ui/CorvaneMark.h"

#include "ui/AccentState.h"
#include "ui/Painting.h"
#include "ui/Theme.h"

#include <QPainter>

namespace corvane {

namespace {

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

QSize CorvaneMark::sizeHint() const
{
    return QSize(qCeil(m_size), qCeil(m_size));
}

void CorvaneMark::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_tracking.paint([&] {
        paint(painter, QPointF(0, 0), m_size, m_tile.value_or(Theme::markBody.resolve(this)),
              m_lit.value_or(tones(AccentState::shared().accent()).c500));
    });
}

namespace {

// The template image's drawing, `size` high and 3 wider when `awake`, at the painter's origin.
void paintTemplate(QPainter &painter, qreal size, bool awake)
{
    const qreal width = awake ? size + 3 : size;
    painter.setRenderHint(QPainter::Antialiasing);
    CorvaneMark::paint(painter, QPointF(0, 0), size, Qt::black, Qt::black);
    if (awake) {
        const QRectF ring(width - 9, size - 9, 9, 9);
        painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawEllipse(ring);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setBrush(Qt::black);
        painter.drawEllipse(QRectF(ring.center() - QPointF(3, 3), QSizeF(6, 6)));
    }
}

// The tray's mark is drawn 18 high, as the menu bar asks for it.
constexpr qreal kTraySize = 18;

} // namespace

QImage markTemplateImage(qreal size, bool awake)
{
    constexpr qreal scale = 2;
    const qreal width = awake ? size + 3 : size;
    QImage image(QSize(qCeil(width * scale), qCeil(size * scale)), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(scale);
    QPainter painter(&image);
    paintTemplate(painter, size, awake);
    return image;
}

QImage markTrayImage(int side, bool awake)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    const qreal width = awake ? kTraySize + 3 : kTraySize;
    const qreal scale = side / width;
    painter.translate(0, (side - kTraySize * scale) / 2);
    painter.scale(scale, scale);
    paintTemplate(painter, kTraySize, awake);
    return image;
}

QIcon markTrayIcon(bool awake)
{
    QIcon icon;
    // The sizes panels ask for; each drawn at its own size rather than scaled from another.
    for (const int side : {16, 22, 24, 32, 48, 64})
        icon.addPixmap(QPixmap::fromImage(markTrayImage(side, awake)));
    return icon;
}

} // namespace corvane
