#include "card/CardHalo.h"

#include "card/CardShape.h"
#include "ui/Motion.h"
#include "ui/Painting.h"
#include "ui/PictureCache.h"
#include "ui/Theme.h"

#include <QPaintEvent>
#include <QPainter>

#include <cmath>
#include <optional>
#include <utility>

namespace corvane {

namespace {

double between(double from, double to, double t)
{
    return from + (to - from) * t;
}

// The flare's shape over its 0.9 s: up to its peak by 30 %, back down by the end.
double flareAt(double t)
{
    return t < 0.3 ? t / 0.3 : 1 - (t - 0.3) / 0.7;
}

} // namespace

CardHalo::CardHalo(QWidget *card)
    : QWidget(card ? card->parentWidget() : nullptr), m_card(card), m_frames(this, [this] { repaintShown(); })
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    // The animations move the values; the shared clock's frames draw them.
    connect(&m_change, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_progress = value.toReal();
        m_shown.color = mixed(m_from.color, m_to.color, m_progress);
        m_shown.offset = between(m_from.offset, m_to.offset, m_progress);
        m_shown.opacity = between(m_from.opacity, m_to.opacity, m_progress);
        m_shown.radius = between(m_from.radius, m_to.radius, m_progress);
    });
    m_change.setStartValue(0.0);
    m_change.setEndValue(1.0);
    m_flash.setStartValue(0.0);
    m_flash.setEndValue(1.0);
    m_flash.setDuration(900);
    m_flash.setEasingCurve(Motion::easeOut());
    connect(&m_flash, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { m_flare = flareAt(value.toReal()); });
    for (QVariantAnimation *animation : {&m_change, &m_flash}) {
        connect(animation, &QAbstractAnimation::stateChanged, this, [this] {
            const bool moving = m_change.state() == QAbstractAnimation::Running
                || m_flash.state() == QAbstractAnimation::Running;
            m_frames.setMoving(moving);
            if (m_flash.state() != QAbstractAnimation::Running)
                m_flare = 0;
            if (!moving)
                repaintShown(); // its last frame
        });
    }
}

CardHalo::~CardHalo()
{
    // A running animation tells of its stop as it is destroyed, after what it would reach.
    m_change.blockSignals(true);
    m_flash.blockSignals(true);
}

void CardHalo::light(const QColor &color, const CardLight &light, bool animated)
{
    const Glow wanted{color, light.offset, light.opacity, light.radius};
    if (m_lit && wanted == m_to)
        return;
    m_change.stop();
    if (m_lit && animated && !Motion::reduced()) {
        // A change cut short goes on from the glow it mostly showed.
        if (m_progress >= 0.5)
            m_from = m_to;
        m_to = wanted;
        m_progress = 0;
        const bool brighter = wanted.opacity > m_shown.opacity;
        m_change.setDuration(brighter ? Motion::arriveMs : Motion::leaveMs);
        m_change.setEasingCurve(brighter ? Motion::easeOut() : Motion::leave());
        m_change.start();
    } else {
        m_from = m_to = m_shown = wanted;
        m_progress = 1;
        repaintShown();
    }
    m_lit = true;
}

void CardHalo::flash()
{
    if (Motion::reduced())
        return;
    m_flash.stop();
    m_flash.start();
}

CardHalo::Drawn CardHalo::drawnNow() const
{
    Drawn drawn{layers(), m_zoom, m_card ? m_card->size() : QSize()};
    for (Layer &layer : drawn.layers) {
        // The painter draws at whole 256ths of opacity: an animation's frame closer to the last
        // than that draws the same pixels.
        layer.weight = qRound(layer.weight * 256) / 256.0;
        if (layer.weight <= 0)
            layer = {};
    }
    return drawn;
}

void CardHalo::repaintShown()
{
    // The tail of a flare or a cross-fade moves its light by less than the painter shows.
    const Drawn drawn = drawnNow();
    if (drawn == m_drawn)
        return;
    m_drawn = drawn;
    // The light reaches kReach only at the flare's widest: a plain shadow repainted as far
    // brought in the board, the neighbours' light and their corners for nothing.
    QRegion shown(lit().united(m_litPainted) & rect());
    m_litPainted = QRect();
    // A card hides what lies under it but for the edge of its rounded corners: a change of the
    // glow repaints neither its own card's inside nor a neighbour's (its terminal and controls),
    // only what shows.
    // A card seen through (fading, or cut by a mask) hides nothing.
    if (const QWidget *board = parentWidget(); board && m_card) {
        const QRect area = geometry();
        for (const QObject *child : board->children()) {
            const auto *card = qobject_cast<const QWidget *>(child);
            if (!card || card->metaObject() != m_card->metaObject() || !card->isVisible() || card->graphicsEffect()
                || !card->mask().isEmpty() || !card->geometry().intersects(area))
                continue;
            shown -= CardShape::of(card->size(), Radius::card * m_zoom).hides.translated(card->pos() - area.topLeft());
        }
    }
    update(shown);
}

void CardHalo::follow(const QRect &cardGeometry, double zoom)
{
    m_zoom = zoom;
    const int reach = int(std::ceil(kReach * zoom));
    const QRect wanted = cardGeometry.adjusted(-reach, -reach, reach, reach);
    if (geometry() != wanted)
        setGeometry(wanted);
}

namespace {

// A blurred rounded rectangle drawn as eight gradient fills: four edges fading out over
// `blur`, four corners fading radially; the solid part reaches `inner` under the shape.
void drawGlow(QPainter &painter, const QRectF &shape, double blur, double inner, const QColor &full)
{
    QColor half = full;
    half.setAlphaF(full.alphaF() * 0.3);
    QColor none = full;
    none.setAlphaF(0);
    const double corner = Radius::card;
    painter.setPen(Qt::NoPen);
    auto edge = [&](const QRectF &area, QPointF from, QPointF to) {
        QLinearGradient fade(from, to);
        fade.setColorAt(0, full);
        fade.setColorAt(0.45, half);
        fade.setColorAt(1, none);
        painter.fillRect(area, fade);
    };
    const double left = shape.left(), top = shape.top(), right = shape.right(), bottom = shape.bottom();
    const double middleWidth = std::max(0.0, shape.width() - 2 * corner);
    const double middleHeight = std::max(0.0, shape.height() - 2 * corner);
    edge(QRectF(left + corner, top - blur, middleWidth, blur), QPointF(0, top), QPointF(0, top - blur));
    edge(QRectF(left + corner, bottom, middleWidth, blur), QPointF(0, bottom), QPointF(0, bottom + blur));
    edge(QRectF(left - blur, top + corner, blur, middleHeight), QPointF(left, 0), QPointF(left - blur, 0));
    edge(QRectF(right, top + corner, blur, middleHeight), QPointF(right, 0), QPointF(right + blur, 0));
    // The solid part under the shape lights each point once: the bands along the top and bottom
    // run between the corners, and the sides' bands stop where those begin. Overlapping, they
    // lit a square by each corner twice, which a glow's offset moves out from under the card.
    const double sideHeight = std::max(0.0, shape.height() - 2 * inner);
    painter.fillRect(QRectF(left + corner, top, middleWidth, inner), full);
    painter.fillRect(QRectF(left + corner, bottom - inner, middleWidth, inner), full);
    painter.fillRect(QRectF(left, top + corner, corner, middleHeight), full);
    painter.fillRect(QRectF(right - corner, top + corner, corner, middleHeight), full);
    painter.fillRect(QRectF(left + corner, top + inner, inner - corner, sideHeight), full);
    painter.fillRect(QRectF(right - inner, top + inner, inner - corner, sideHeight), full);
    const double reach = corner + blur;
    const double solid = corner / reach;
    auto cornerGlow = [&](QPointF centre, QRectF area) {
        QRadialGradient fade(centre, reach);
        fade.setColorAt(0, full);
        fade.setColorAt(solid, full);
        fade.setColorAt(solid + (1 - solid) * 0.45, half);
        fade.setColorAt(1, none);
        painter.fillRect(area, fade);
    };
    cornerGlow(QPointF(left + corner, top + corner), QRectF(left - blur, top - blur, reach, reach));
    cornerGlow(QPointF(right - corner, top + corner), QRectF(right - corner, top - blur, reach, reach));
    cornerGlow(QPointF(left + corner, bottom - corner), QRectF(left - blur, bottom - corner, reach, reach));
    cornerGlow(QPointF(right - corner, bottom - corner), QRectF(right - corner, bottom - corner, reach, reach));
}

// The glow of the smallest shape whose corners and edges do not meet, at `zoom`: `outside`
// pixels of fading light around a shape of 2 × `inside` + 1 pixels. The edges fade only
// across themselves and the middle is empty, so stretching the middle row and column gives
// any larger card's glow exactly; every card of a colour and light shares it.
QPixmap glowPicture(const QColor &full, double blur, double inner, double zoom, int outside, int inside, qreal ratio)
{
    const QString key = PictureCache::key("corvane-card-glow", {double(full.rgba()), blur, inner, zoom, ratio});
    return PictureCache::square(key, 2 * (outside + inside) + 1, ratio, [&](QPainter &painter) {
        painter.scale(zoom, zoom);
        const double shape = (2 * inside + 1) / zoom;
        drawGlow(painter, QRectF(outside / zoom, outside / zoom, shape, shape), blur, inner, full);
    });
}

} // namespace

std::array<CardHalo::Layer, 3> CardHalo::layers() const
{
    Glow peak = m_to;
    peak.opacity = 0.8;
    peak.radius = 56;
    std::array<Layer, 3> drawn{
        {{m_from, (1 - m_progress) * (1 - m_flare)}, {m_to, m_progress * (1 - m_flare)}, {peak, m_flare}}};
    for (Layer &layer : drawn)
        if (!m_card || layer.glow.opacity <= 0 || layer.glow.radius <= 0)
            layer.weight = 0;
    return drawn;
}

QRect CardHalo::litBy(const Glow &glow) const
{
    const int inset = int(std::ceil(kReach * m_zoom));
    const QRect shape(QPoint(inset, inset + qRound(glow.offset * m_zoom)), m_card->size());
    const int outside = int(std::ceil(glow.radius * m_zoom));
    return shape.adjusted(-outside, -outside, outside, outside);
}

QRect CardHalo::lit() const
{
    QRect area;
    for (const Layer &layer : layers())
        if (layer.weight > 0)
            area |= litBy(layer.glow);
    return area;
}

void CardHalo::paintGlow(QPainter &painter, const Glow &glow, const QRegion &region) const
{
    const QRect lit = litBy(glow);
    QColor full = glow.color;
    full.setAlphaF(std::clamp(full.alphaF() * glow.opacity, 0.0, 1.0));
    // How far the solid part reaches under the card: past the corner and the glow's offset, so
    // no unlit seam shows between the card and its glow.
    const double inner = Radius::card + std::abs(glow.offset) + 2;
    const int outside = int(std::ceil(glow.radius * m_zoom));
    const int inside = int(std::ceil(std::max<double>(Radius::card, inner) * m_zoom));
    const QPixmap picture = glowPicture(full, glow.radius, inner, m_zoom, outside, inside, devicePixelRatioF());
    Painting::ninePatchBorder(painter, lit, picture, outside + inside, region);
}

void CardHalo::paintEvent(QPaintEvent *event)
{
    // Most paints come from what lies over the glow (a mascot, a neighbour's light or corner):
    // one that reaches no light sets up no painter.
    const QRect reached = event->region().boundingRect();
    std::optional<QPainter> painter;
    for (const Layer &layer : layers()) {
        if (layer.weight <= 0)
            continue;
        const QRect lit = litBy(layer.glow);
        m_litPainted |= lit;
        if (!lit.intersects(reached))
            continue;
        if (!painter)
            painter.emplace(this);
        painter->setOpacity(layer.weight);
        paintGlow(*painter, layer.glow, event->region());
    }
}

} // namespace corvane
