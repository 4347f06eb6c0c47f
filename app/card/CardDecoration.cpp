#include "card/CardDecoration.h"

#include <QPainter>

namespace corvane {

CardDecoration::CardDecoration(QWidget *card) : m_card(card)
{
}

void CardDecoration::draw(QPainter &painter, const QRect &area, const std::function<void(QPainter &)> &paint)
{
    const qreal ratio = m_card->devicePixelRatioF();
    const QSize pixels = m_card->size() * ratio;
    if (m_stale || m_picture.size() != pixels || m_picture.devicePixelRatio() != ratio) {
        m_stale = false;
        m_picture = QPixmap(pixels);
        m_picture.setDevicePixelRatio(ratio);
        m_picture.fill(Qt::transparent);
        QPainter into(&m_picture);
        // A change of what the drawing read makes the picture stale; the repaint comes once the
        // change is done.
        m_recording = track([&] { paint(into); },
                            [this, card = m_card] {
                                m_stale = true;
                                if (card)
                                    QMetaObject::invokeMethod(card, qOverload<>(&QWidget::update),
                                                              Qt::QueuedConnection);
                            });
    }
    painter.drawPixmap(area, m_picture, QRectF(QPointF(area.topLeft()) * ratio, QSizeF(area.size()) * ratio));
}

void CardDecoration::redraw()
{
    m_stale = true;
    if (m_card)
        m_card->update();
}

void CardDecoration::drop()
{
    m_picture = QPixmap();
    m_recording = {};
    m_stale = true;
}

} // namespace corvane
