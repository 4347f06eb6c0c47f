/*
 * Paints the colour swatches and keeps one of them chosen. A click on an orb goes to the row,
 * which moves the ring and then emits the accent; a selection set from code takes the same path
 * without the signal. Each orb runs its own hover animation, whose values become the scale that
 * its painting applies around its centre.
 */
#include "ui/AccentOrbs.h"

#include "ui/FocusMark.h"
#include "ui/HandCursor.h"
#include "ui/HexColor.h"
#include "ui/Motion.h"
#include "ui/Painting.h"
#include "ui/Theme.h"

#include <QConicalGradient>
#include <QHBoxLayout>
#include <QPainter>
#include <QRadialGradient>

namespace corvane {

Orb::Orb(Accent accent, QWidget *parent) : HoverButton(parent), m_accent(accent)
{
    setFixedSize(ControlHeight::regular, ControlHeight::regular);
    setFocusPolicy(Qt::StrongFocus);
    FocusMark::setShape(this, {FocusMark::capsule, {}});
    setToolTip(accentName(accent));
    setAccessibleName(accentName(accent));
    HandCursor::install(this);
    connect(&m_grow, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_scale = value.toReal();
        update();
    });
}

QSize Orb::sizeHint() const
{
    return {ControlHeight::regular, ControlHeight::regular};
}

void Orb::setChosen(bool chosen)
{
    // The state is also given as an accessible description, since the ring alone tells a screen
    // reader nothing.
    m_chosen = chosen;
    setAccessibleDescription(chosen ? tr("Seleccionado") : QString());
    update();
}

void Orb::hoverChanged(bool hovering)
{
    const qreal target = hovering ? Motion::hoverScale() : 1.0;
    const auto timing = Motion::timing(Motion::easeOut(), Motion::quickMs);
    // Stopped before it is set up again, and started from the scale reached so far, so a pointer
    // that leaves halfway through the growth shrinks the orb from there without a jump.
    m_grow.stop();
    m_grow.setEasingCurve(timing.curve);
    m_grow.setDuration(timing.ms);
    m_grow.setStartValue(m_scale);
    m_grow.setEndValue(target);
    m_grow.start();
}

void Orb::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    // Moving to the centre, scaling and moving back keeps the centre still; scaling alone would
    // push the orb away from the top left corner.
    painter.translate(centre);
    painter.scale(m_scale, m_scale);
    painter.translate(-centre);

    // The geometry is fixed for a 32 pt square, 3 + 26 + 3, and does not follow the widget's size.
    const QRectF base(3, 3, 26, 26);
    const AccentTones t = tones(m_accent);
    // Shadow under the swatch.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgbF(0, 0, 0, 0.22 * 0.6));
    painter.drawEllipse(base.translated(0, 1).adjusted(-0.5, -0.5, 0.5, 0.5));

    if (m_accent == Accent::rainbow) {
        QConicalGradient ring(base.center(), 0);
        const quint32 stops[] = {0xFFB3C7, 0xFFD59E, 0xFFF3A3, 0xB8F2C9, 0xA8D8FF, 0xC9B8FF, 0xFFB3C7};
        // Seven stops at 0, 1/6 and so on up to 1. The first and last colours are equal, so the
        // wheel closes without a seam.
        for (int i = 0; i < 7; ++i)
            ring.setColorAt(i / 6.0, rgb(stops[i]));
        painter.setBrush(ring);
        painter.drawEllipse(base);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QColor::fromRgbF(0.5, 0.5, 0.5, 0.5), 2.5));
        // Inset by half of the 2.5 pen, so the grey rim stays inside the swatch.
        painter.drawEllipse(base.adjusted(1.25, 1.25, -1.25, -1.25));
        painter.setPen(Qt::NoPen);
    } else {
        QRadialGradient fill(QPointF(base.left() + 0.5 * 26, base.top() + 0.65 * 26), 16);
        // With a radius of 16, the lighter tone holds for the first 1 pt around a point below the
        // centre, then darkens to c600 at the edge of the gradient.
        fill.setColorAt(1.0 / 16, rgb(ramp(m_accent)[1]));
        fill.setColorAt(1, t.c600);
        painter.setBrush(fill);
        painter.drawEllipse(base);
    }
    // The highlight goes on last, over either kind of fill, and fades to nothing 9 pt from its
    // centre.
    QRadialGradient gloss(QPointF(base.left() + 0.35 * 26, base.top() + 0.28 * 26), 9);
    gloss.setColorAt(0, QColor::fromRgbF(1, 1, 1, 0.8));
    gloss.setColorAt(1, QColor::fromRgbF(1, 1, 1, 0));
    painter.setBrush(gloss);
    painter.drawEllipse(base);

    if (m_chosen) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(t.c600, 2));
        // A 2 pt pen on a box from 1 to 31 covers 0 to 32, the whole square at scale 1.
        painter.drawEllipse(QRectF(1, 1, 30, 30));
    }
}

AccentOrbs::AccentOrbs(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(Space::mdPlus, Space::sm, Space::mdPlus, Space::sm);
    layout->setSpacing(Space::mdPlus);
    for (const Accent accent : allAccents) {
        auto *orb = new Orb(accent, this);
        layout->addWidget(orb);
        m_orbs.push_back(orb);
        connect(orb, &QAbstractButton::clicked, this, [this, accent] {
            // Selected before the signal, so a receiver that asks for selection() gets the new
            // accent.
            setSelection(accent);
            emit activated(accent);
        });
    }
    // Passes the initial selection to the orbs just made; until then none of them is ringed.
    setSelection(m_selection);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void AccentOrbs::setSelection(Accent accent)
{
    m_selection = accent;
    for (Orb *orb : m_orbs)
        orb->setChosen(orb->accent() == accent);
}

Orb *AccentOrbs::orb(Accent accent) const
{
    for (Orb *orb : m_orbs)
        if (orb->accent() == accent)
            return orb;
    return nullptr;
}

void AccentOrbs::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(Painting::capsule(rect()), BUI::raised.resolve(this));
    Painting::strokeInside(painter, rect(), height() / 2.0, BUI::line.resolve(this), 1);
}

} // namespace corvane
