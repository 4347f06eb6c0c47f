/*
 * Turns the pointer's coming and going into a stored state, set before hoverChanged() runs so that
 * an override calling hovering() reads the new value.
 */
#include "ui/HoverButton.h"

namespace corvane {

void HoverButton::enterEvent(QEnterEvent *event)
{
    setHovering(true);
    QAbstractButton::enterEvent(event);
}

void HoverButton::leaveEvent(QEvent *event)
{
    setHovering(false);
    QAbstractButton::leaveEvent(event);
}

void HoverButton::hoverChanged(bool)
{
    update();
}

void HoverButton::setHovering(bool hovering)
{
    m_hovering = hovering;
    hoverChanged(hovering);
}

} // namespace corvane
