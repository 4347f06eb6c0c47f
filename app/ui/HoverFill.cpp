/*
 * Turns a view's enter, leave and hide events into a progress between 0 and 1 that an animation
 * moves. Each step stores the progress and asks the view to repaint; paint(), called from the
 * view's own painting, mixes the two colours by it.
 */
#include "ui/HoverFill.h"

#include "ui/Motion.h"

#include <QEvent>
#include <QPainter>
#include <QWidget>

namespace corvane {

HoverFill::HoverFill(QWidget *view, Shape shape, std::optional<AdaptiveColor> rest, AdaptiveColor over)
    : QObject(view), m_view(view), m_shape(std::move(shape)), m_rest(std::move(rest)), m_over(std::move(over))
{
    view->setAttribute(Qt::WA_Hover);
    view->installEventFilter(this);
    connect(&m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_progress = value.toReal();
        if (m_view)
            m_view->update();
    });
}

QColor HoverFill::color() const
{
    const QColor over = m_over.resolve(m_view.data());
    QColor rest = over;
    // With no rest colour, the fade starts from the over colour at zero alpha rather than from a
    // transparent black.
    rest.setAlpha(0);
    if (m_rest)
        rest = m_rest->resolve(m_view.data());
    return mixed(rest, over, m_progress);
}

void HoverFill::paint(QPainter &painter) const
{
    const QColor now = color();
    if (!m_view || now.alpha() == 0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(m_shape(QRectF(m_view->rect())), now);
    painter.restore();
}

bool HoverFill::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view) {
        switch (event->type()) {
        case QEvent::Enter: setHovering(true); break;
        case QEvent::Leave:
        // Hiding counts as leaving, so a view that goes while lit does not stay marked as hovered.
        case QEvent::Hide: setHovering(false); break;
        default: break;
        }
    }
    return false;
}

void HoverFill::setHovering(bool hovering)
{
    // A Hide that follows a Leave changes nothing and does not restart the fade.
    if (hovering == m_hovering)
        return;
    m_hovering = hovering;
    const Motion::Timing timing = Motion::timing(Motion::easeOut(), Motion::quickMs);
    m_fade.stop();
    m_fade.setEasingCurve(timing.curve);
    m_fade.setDuration(timing.ms);
    // Starts where the last fade got to: a pointer that leaves at 0.4 fades from 0.4 to 0 without
    // a jump, over the full duration.
    m_fade.setStartValue(m_progress);
    m_fade.setEndValue(hovering ? 1.0 : 0.0);
    m_fade.start();
}

} // namespace corvane
