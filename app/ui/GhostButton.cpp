/*
 * Paints a square symbol button in unzoomed points through a scaled painter, while the widget's
 * real size is left to its owner. The hover state and the repaints it causes come from
 * HoverButton; painting only picks the fill and the tint from it.
 */
#include "ui/GhostButton.h"

#include "ui/HandCursor.h"
#include "ui/Icons.h"
#include "ui/Painting.h"
#include "ui/Surface.h"
#include "ui/Theme.h"

#include <QPainter>

namespace corvane {

GhostButton::GhostButton(const QString &symbol, const QString &label, qreal size, QWidget *parent)
    : HoverButton(parent), m_symbol(symbol), m_size(size)
{
    setToolTip(label);
    setAccessibleName(label);
    // Tab reaches the button, but a click leaves the keyboard where it was.
    setFocusPolicy(Qt::TabFocus);
    HandCursor::install(this);
}

QSize GhostButton::sizeHint() const
{
    const int side = qCeil(m_size + Space::lg);
    return {side, side};
}

void GhostButton::setZoom(qreal zoom)
{
    // paintEvent divides by the zoom, so zero and negative values are ignored.
    if (zoom == m_zoom || zoom <= 0)
        return;
    m_zoom = zoom;
    update();
}

void GhostButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(m_zoom, m_zoom);
    // The widget's pixels brought back to points: 36 pixels at zoom 1.5 make a box of 24, which
    // the scaled painter spreads over the whole widget again.
    const QRectF box(QPointF(), QSizeF(size()) / m_zoom);
    const bool dark = isDark(this);
    if (hovering())
        painter.fillPath(Painting::rounded(box, Radius::md), Surface::sunk.resolve(dark));
    const QColor tint = hovering() ? palette().color(QPalette::WindowText) : BUI::text2.resolve(dark);
    // Drawn at the zoomed pixel density, so the scaled painter maps it one to one.
    const QPixmap icon = Icons::pixmap(m_symbol, m_size, tint, devicePixelRatioF() * m_zoom);
    painter.drawPixmap(QPointF((box.width() - m_size) / 2, (box.height() - m_size) / 2), icon);
}

} // namespace corvane
