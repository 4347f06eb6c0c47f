/*
 * Fills the widget's whole rectangle, corners rounded, with the palette's text colour at a fixed
 * opacity, looked up on each paint so that a repaint follows the current palette.
 */
#include "mascot/SoftPanel.h"

#include "ui/Painting.h"

#include <QPainter>

namespace corvane {

SoftPanel::SoftPanel(qreal radius, qreal strength, QWidget *parent)
    : QWidget(parent), m_radius(radius), m_strength(strength)
{
}

void SoftPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor tint = palette().color(QPalette::WindowText);
    tint.setAlphaF(float(m_strength));
    painter.fillPath(Painting::rounded(rect(), m_radius), tint);
}

} // namespace corvane
