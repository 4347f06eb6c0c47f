/*
 * Paints a plain fill with radial glows over it and keeps the result as a pixmap. A paint event
 * first checks that pixmap against the widget's size, pixel ratio and appearance, redraws it
 * through the static paint function when one of them differs, and then copies just the exposed
 * rectangles.
 */
#include "ui/BoardBackground.h"

#include "ui/Painting.h"
#include "ui/Theme.h"

#include <QPaintEvent>
#include <QPainter>
#include <QRadialGradient>

namespace corvane {

namespace {

struct Glow {
    QColor color;
    qreal darkOpacity;
    QColor lightColor;
    qreal lightOpacity;
    QPointF centre; // in unit coordinates of the area
    qreal endRadius; // fraction of the area
};

} // namespace

BoardBackground::BoardBackground(QWidget *parent) : QWidget(parent)
{
    // Qt no longer fills the background first, so a paint event must cover its whole region; the
    // full fill at the start of paint sees to that.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void BoardBackground::paint(QPainter &painter, const QRectF &area, bool dark)
{
    const QColor deepBlue(44, 66, 170), lightBlue(120, 150, 255);
    // An opacity of 0 leaves a glow out of that appearance: dark skips the second and light the
    // first, so three are drawn in each.
    const Glow glows[] = {
        {deepBlue, 0.30, deepBlue, 0.0, {0.12, -0.14}, 0.62},
        {lightBlue, 0.0, lightBlue, 0.15, {0.12, -0.14}, 0.62},
        {QColor(226, 134, 40), 0.17, QColor(255, 170, 90), 0.28, {0.88, -0.12}, 0.60},
        {deepBlue, 0.12, lightBlue, 0.07, {0.60, 1.20}, 0.55},
    };
    painter.save();
    painter.fillRect(area, Theme::board.resolve(dark));
    // Elliptical glows: circles in unit space, stretched to the area.
    painter.translate(area.topLeft());
    painter.scale(area.width(), area.height());
    for (const Glow &glow : glows) {
        QColor centre = dark ? glow.color : glow.lightColor;
        const qreal opacity = dark ? glow.darkOpacity : glow.lightOpacity;
        if (opacity <= 0)
            continue;
        centre.setAlphaF(float(opacity));
        QColor clear = centre;
        clear.setAlpha(0);
        // On a 1000 by 500 area a radius of 0.62 reaches 620 across and 310 down.
        QRadialGradient gradient(glow.centre, glow.endRadius);
        gradient.setColorAt(0, centre);
        gradient.setColorAt(1, clear);
        painter.fillRect(QRectF(0, 0, 1, 1), gradient);
    }
    painter.restore();
}

void BoardBackground::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const bool dark = isDark(this);
    const qreal ratio = painter.deviceTransform().m11();
    if (m_picture.size() != size() * ratio || m_picture.devicePixelRatio() != ratio || m_pictureDark != dark) {
        m_picture = QPixmap(size() * ratio);
        m_picture.setDevicePixelRatio(ratio);
        QPainter into(&m_picture);
        paint(into, rect(), dark);
        m_pictureDark = dark;
    }
    Painting::eachRect(painter, event->region(), [&](const QRect &area) {
        // The target is in widget units, the source in the pixmap's own pixels.
        painter.drawPixmap(area, m_picture, QRectF(QPointF(area.topLeft()) * ratio, QSizeF(area.size()) * ratio));
    });
}

} // namespace corvane
