#include "ui/BusyIndicator.h"

#include "ui/ZozevClock.h"

#include <QPainter>

#include <cmath>

namespace corvane {

BusyIndicator::BusyIndicator(int diameter, QWidget *parent)
    : QWidget(parent), m_diameter(diameter), m_ticking(new Ticking(this))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Twelve steps a second: the clock's steady pace shows each of them.
    m_ticking->setPace(ZozevPace::steady);
}

int BusyIndicator::leadingSpoke(const QDateTime &date)
{
    const qint64 ms = date.toMSecsSinceEpoch() % 1000;
    return int((ms < 0 ? ms + 1000 : ms) * spokes / 1000);
}

void BusyIndicator::paint(QPainter &painter, const QRectF &box, QColor color)
{
    ZozevClock &clock = ZozevClock::shared();
    (void)clock.steady(); // read, so that each of the clock's steps repaints it
    const int lead = leadingSpoke(clock.date());
    const qreal size = std::min(box.width(), box.height());
    const qreal outer = size / 2 - 0.5;
    const qreal inner = outer * 0.5;
    painter.save();
    painter.translate(box.center());
    for (int i = 0; i < spokes; ++i) {
        // The leading spoke is the darkest; those behind it fade to a quarter.
        const int behind = (lead - i + spokes) % spokes;
        color.setAlphaF(float(1.0 - 0.75 * behind / (spokes - 1)));
        painter.setPen(QPen(color, std::max<qreal>(1.2, size / 9), Qt::SolidLine, Qt::RoundCap));
        const qreal angle = 2 * M_PI * i / spokes;
        const QPointF along(std::sin(angle), -std::cos(angle));
        painter.drawLine(along * inner, along * outer);
    }
    painter.restore();
}

void BusyIndicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    m_tracking.paint([&] { paint(painter, rect(), palette().color(QPalette::PlaceholderText)); });
}

} // namespace corvane
