/*
 * Keeps a drawing as a pixmap, so that a repaint copies pixels instead of painting again. draw()
 * repaints the pixmap only when it is stale or its size or ratio changed, and tracks what the
 * painting read. A change there marks it stale and queues a repaint, which leads back to draw().
 */
#include "card/CardDecoration.h"

#include <QPainter>
#include <QTimer>

namespace corvane {

CardDecoration::CardDecoration(QObject *owner, std::function<void()> repaint)
    : m_owner(owner), m_repaint(std::move(repaint))
{
}

void CardDecoration::draw(QPainter &painter, QSize size, qreal ratio, const QRect &area,
                          const std::function<void(QPainter &)> &paint)
{
    const QSize pixels = size * ratio;
    if (m_stale || m_picture.size() != pixels || m_picture.devicePixelRatio() != ratio) {
        m_stale = false;
        m_picture = QPixmap(pixels);
        m_picture.setDevicePixelRatio(ratio);
        m_picture.fill(Qt::transparent);
        QPainter into(&m_picture);
        // A change of what the drawing read makes the picture stale; the repaint comes once the
        // change is done.
        m_recording = track([&] { paint(into); },
                            [this] {
                                m_stale = true;
                                // The owner is the timer's context: if it is destroyed first, the
                                // repaint never runs.
                                QTimer::singleShot(0, m_owner, m_repaint);
                            });
    }
    // The source is in device pixels: at ratio 2, an area 50 wide at x 10 reads 100 pixels from x
    // 20.
    painter.drawPixmap(area, m_picture, QRectF(QPointF(area.topLeft()) * ratio, QSizeF(area.size()) * ratio));
}

bool CardDecoration::drawStretched(QPainter &painter, const QRect &target) const
{
    if (m_picture.isNull() || target.isEmpty())
        return false;
    // For a picture 400 pixels wide at ratio 2, a target 300 wide gives 1.5 and is drawn; 500
    // gives 2.5 and is refused.
    const double magnification = target.width() * m_picture.devicePixelRatio() / m_picture.width();
    if (magnification > 2 || magnification < 0.5)
        return false;
    painter.drawPixmap(target, m_picture);
    return true;
}

void CardDecoration::redraw()
{
    m_stale = true;
    m_repaint();
}

void CardDecoration::drop()
{
    m_picture = QPixmap();
    m_recording = {};
    m_stale = true;
}

} // namespace corvane
