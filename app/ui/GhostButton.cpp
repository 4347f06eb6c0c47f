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
    setFocusPolicy(Qt::TabFocus);
    HandCursor::install(this);
}

QSize GhostButton::sizeHint() const
{
    const int side = qCeil(m_size + Space::lg);
    return {side, side};
}

void GhostButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = isDark(this);
    if (hovering())
        painter.fillPath(Painting::rounded(rect(), Radius::md), Surface::sunk.resolve(dark));
    const QColor tint = hovering() ? palette().color(QPalette::WindowText) : BUI::text2.resolve(dark);
    const QPixmap icon = Icons::pixmap(m_symbol, m_size, tint, devicePixelRatioF());
    painter.drawPixmap(QPointF((width() - m_size) / 2, (height() - m_size) / 2), icon);
    if (hasFocus())
        Painting::focusRing(painter, rect(), Radius::md);
}

} // namespace corvane
