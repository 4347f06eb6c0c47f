#include "card/CardRing.h"

#include "ui/Theme.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace corvane {

namespace {

// The ring is drawn 4 points outside the card, up to 4 points wide while it appears.
constexpr double kRingOffset = 4;
constexpr double kReach = kRingOffset + 2 + 1;

} // namespace

CardRing::CardRing(QWidget *card) : QWidget(card ? card->parentWidget() : nullptr), m_card(card)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
    connect(&m_ring, &SelectionRing::changed, this, &CardRing::followRing);
}

void CardRing::ring(const QColor &color)
{
    // The board asks at every snapshot: a ring that stays as it is paints nothing. Showing or
    // hiding it repaints through the ring's own change.
    if (color.isValid() && color != m_color) {
        m_color = color;
        followRing();
    }
    m_ring.show(color.isValid());
}

void CardRing::setRingOpacity(qreal opacity)
{
    if (opacity == m_opacity)
        return;
    m_opacity = opacity;
    update();
}

void CardRing::follow(const QRect &cardGeometry, double zoom)
{
    m_zoom = zoom;
    const int reach = int(std::ceil(kReach * zoom));
    const QRect wanted = cardGeometry.adjusted(-reach, -reach, reach, reach);
    if (geometry() != wanted) {
        setGeometry(wanted);
        updateMask();
    }
}

void CardRing::setCardShown(bool shown)
{
    m_cardShown = shown;
    followRing();
}

void CardRing::keepOut(const QRect &area)
{
    if (area == m_keptOut)
        return;
    m_keptOut = area;
    updateMask();
}

void CardRing::stackOverCard()
{
    if (!m_card || m_card->parentWidget() != parentWidget())
        return;
    const QObjectList &siblings = parentWidget()->children();
    for (qsizetype at = siblings.indexOf(m_card.data()) + 1; at < siblings.size(); ++at) {
        auto *next = qobject_cast<QWidget *>(siblings[at]);
        if (next == this)
            return; // already just over it
        if (next && !next->isWindow()) {
            stackUnder(next);
            return;
        }
    }
    raise();
}

void CardRing::followRing()
{
    const bool wanted = m_cardShown && !m_ring.isHidden() && m_color.isValid();
    if (wanted != isVisible())
        setVisible(wanted);
    if (wanted)
        update();
}

void CardRing::updateMask()
{
    // Only the band around the card: the card's own parts, its terminal among them, never lie
    // under the ring, so their repaints stay theirs.
    // The card's rounded shape, not its bounding box: the ring's corners curve into the box.
    const int reach = int(std::ceil(kReach * m_zoom));
    QPainterPath card;
    card.addRoundedRect(QRectF(rect().adjusted(reach, reach, -reach, -reach)), Radius::card * m_zoom,
                        Radius::card * m_zoom);
    QRegion band = QRegion(rect()) - QRegion(card.toFillPolygon().toPolygon());
    band -= QRegion(m_keptOut.translated(-pos()));
    // An empty mask would show it all: a mask outside it shows nothing.
    setMask(band.isEmpty() ? QRegion(-1, -1, 1, 1) : band);
}

void CardRing::paintEvent(QPaintEvent *)
{
    if (!m_card || m_ring.isHidden() || !m_color.isValid())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int reach = int(std::ceil(kReach * m_zoom));
    painter.translate(reach, reach);
    painter.scale(m_zoom, m_zoom);
    const QRectF card(QPointF(0, 0), QSizeF(m_card->width() / m_zoom, m_card->height() / m_zoom));
    QColor color = m_color;
    color.setAlphaF(color.alphaF() * m_ring.opacity() * m_opacity);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(color, m_ring.lineWidth()));
    painter.drawRoundedRect(card.adjusted(-kRingOffset, -kRingOffset, kRingOffset, kRingOffset), 24, 24);
}

} // namespace corvane
