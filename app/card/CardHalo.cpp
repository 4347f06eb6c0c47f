#include "card/CardHalo.h"

#include "ui/Motion.h"
#include "ui/Painting.h"
#include "ui/Theme.h"

#include <QPainter>

#include <cmath>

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

CardHalo::CardHalo(QWidget *card) : QWidget(card ? card->parentWidget() : nullptr), m_card(card)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    connect(&m_change, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        const double t = value.toReal();
        m_color = mixed(m_fromColor, m_toColor, t);
        m_offset = between(m_fromOffset, m_toOffset, t);
        m_opacity = between(m_fromOpacity, m_toOpacity, t);
        m_radius = between(m_fromRadius, m_toRadius, t);
        update();
    });
    m_change.setStartValue(0.0);
    m_change.setEndValue(1.0);
    m_flash.setStartValue(0.0);
    m_flash.setEndValue(1.0);
    m_flash.setDuration(900);
    m_flash.setEasingCurve(Motion::easeOut());
    connect(&m_flash, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_flare = flareAt(value.toReal());
        update();
    });
    connect(&m_flash, &QVariantAnimation::finished, this, [this] {
        m_flare = 0;
        update();
    });
    connect(&m_ring, &SelectionRing::changed, this, qOverload<>(&QWidget::update));
}

void CardHalo::light(const QColor &color, const CardLight &light, bool animated)
{
    if (m_lit && color == m_toColor && light.offset == m_toOffset && light.opacity == m_toOpacity
        && light.radius == m_toRadius)
        return;
    m_toColor = color;
    m_toOffset = light.offset;
    m_toOpacity = light.opacity;
    m_toRadius = light.radius;
    m_change.stop();
    if (m_lit && animated && !Motion::reduced()) {
        m_fromColor = m_color;
        m_fromOffset = m_offset;
        m_fromOpacity = m_opacity;
        m_fromRadius = m_radius;
        const bool brighter = light.opacity > m_opacity;
        m_change.setDuration(brighter ? Motion::arriveMs : Motion::leaveMs);
        m_change.setEasingCurve(brighter ? Motion::easeOut() : Motion::leave());
        m_change.start();
    } else {
        m_color = color;
        m_offset = light.offset;
        m_opacity = light.opacity;
        m_radius = light.radius;
        update();
    }
    m_lit = true;
}

void CardHalo::ring(const QColor &color)
{
    if (color.isValid())
        m_ringColor = color;
    m_ring.show(color.isValid());
    update();
}

void CardHalo::setRingOpacity(qreal opacity)
{
    if (opacity == m_ringOpacity)
        return;
    m_ringOpacity = opacity;
    update();
}

void CardHalo::flash()
{
    if (Motion::reduced())
        return;
    m_flash.stop();
    m_flash.start();
}

void CardHalo::follow(const QRect &cardGeometry, double zoom)
{
    m_zoom = zoom;
    const int reach = int(std::ceil(kReach * zoom));
    const QRect wanted = cardGeometry.adjusted(-reach, -reach, reach, reach);
    if (geometry() != wanted)
        setGeometry(wanted);
    if (m_card)
        stackUnder(m_card);
}

void CardHalo::paintEvent(QPaintEvent *)
{
    if (!m_card)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(std::ceil(kReach * m_zoom), std::ceil(kReach * m_zoom));
    painter.scale(m_zoom, m_zoom);
    const QRectF card(QPointF(0, 0), QSizeF(m_card->width() / m_zoom, m_card->height() / m_zoom));

    // The glow: a soft shadow made of widening rounded rings, each fainter than the last.
    const double opacity = m_opacity + (0.8 - m_opacity) * m_flare;
    const double radius = m_radius + (56 - m_radius) * m_flare;
    if (opacity > 0 && radius > 0) {
        constexpr int kSteps = 8;
        painter.setPen(Qt::NoPen);
        const QRectF under = card.translated(0, m_offset);
        for (int step = kSteps; step >= 1; --step) {
            const double spread = radius * step / kSteps;
            QColor shade = m_color;
            // A Gaussian-like fall-off: most of the light sits near the card's edge.
            shade.setAlphaF(std::clamp(opacity * 2.2 / kSteps * (1 - double(step - 1) / kSteps), 0.0, 1.0));
            painter.setBrush(shade);
            const QRectF grown = under.adjusted(-spread * 0.5, -spread * 0.5, spread * 0.5, spread * 0.5);
            painter.drawRoundedRect(grown, Radius::card + spread * 0.5, Radius::card + spread * 0.5);
        }
    }

    if (!m_ring.isHidden() && m_ringColor.isValid()) {
        QColor color = m_ringColor;
        color.setAlphaF(color.alphaF() * m_ring.opacity() * m_ringOpacity);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(color, m_ring.lineWidth()));
        painter.drawRoundedRect(card.adjusted(-4, -4, 4, 4), 24, 24);
    }
}

} // namespace corvane
