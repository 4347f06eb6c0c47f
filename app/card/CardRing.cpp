#include "card/CardRing.h"

#include "ui/Painting.h"
#include "ui/PictureCache.h"
#include "ui/Theme.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace corvane {

namespace {

// The ring is drawn 4 points outside the card, up to 4 points wide while it appears.
constexpr double kRingOffset = 4;
constexpr double kReach = kRingOffset + 2 + 1;
constexpr double kRingRadius = 24;

// The ring of `color`, `width` points wide, around the smallest card whose corners do not meet
// at `zoom`, `reach` pixels inside the picture's edge: a nine-patch of `margin` pixels a side
// and a middle row and column of one, which stretch to any card's ring exactly. Every ring of
// a colour and width shares it, so a ring that fades or thins is copied, not stroked.
QPixmap ringPicture(const QColor &color, double width, double zoom, int reach, int margin, qreal ratio)
{
    const QString key = PictureCache::key("corvane-card-ring", {double(color.rgba()), width, zoom, ratio});
    const int side = 2 * margin + 1;
    return PictureCache::square(key, side, ratio, [&](QPainter &painter) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(reach, reach);
        painter.scale(zoom, zoom);
        const double card = (side - 2 * reach) / zoom;
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(color, width));
        painter.drawRoundedRect(QRectF(0, 0, card, card).adjusted(-kRingOffset, -kRingOffset, kRingOffset, kRingOffset),
                                kRingRadius, kRingRadius);
    });
}

} // namespace

CardRing::CardRing(QWidget *card)
    : QWidget(card ? card->parentWidget() : nullptr), m_card(card), m_frames(this, [this] { update(); })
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
    // A ring that appears or leaves is drawn on the shared clock's frames, and once more when still.
    m_frames.setMoving(wanted && m_ring.animating());
    if (wanted && !m_frames.moving())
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

void CardRing::paintEvent(QPaintEvent *event)
{
    if (!m_card || m_ring.isHidden() || !m_color.isValid())
        return;
    QPainter painter(this);
    painter.setOpacity(m_ring.opacity() * m_opacity);
    // A ring that appears thins through a few widths, each a picture of its own.
    const double width = std::round(m_ring.lineWidth() * 2) / 2;
    const int reach = int(std::ceil(kReach * m_zoom));
    const int margin = reach + int(std::ceil(kRingRadius * m_zoom)) + 1;
    const QPixmap picture = ringPicture(m_color, width, m_zoom, reach, margin, devicePixelRatioF());
    Painting::ninePatchBorder(painter, rect(), picture, margin, event->region());
}

} // namespace corvane
