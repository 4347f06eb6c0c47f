#include "ui/Popover.h"

#include "platform/SeeThrough.h"
#include "ui/Painting.h"
#include "ui/Theme.h"

#include <QPainter>
#include <QScreen>

namespace corvane {

Popover::Popover(QWidget *parent) : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_TranslucentBackground);
}

void Popover::showBeside(QWidget *from, const QRect &anchor)
{
    adjustSize();
    m_anchor = QRect(from->mapToGlobal(anchor.topLeft()), anchor.size());
    m_screen = from->screen() ? from->screen()->availableGeometry() : QRect();
    place();
    show();
}

void Popover::place()
{
    QPoint at(m_anchor.right() + 6, m_anchor.top() - 8);
    if (!m_screen.isNull()) {
        if (at.x() + width() > m_screen.right() + 1)
            at.setX(std::max(m_screen.left(), m_anchor.left() - width() - 6));
        at.setY(std::clamp(at.y(), m_screen.top(), std::max(m_screen.top(), m_screen.bottom() + 1 - height())));
    }
    move(at);
}

QPainterPath Popover::outline() const
{
    return Painting::rounded(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), Radius::lg);
}

void Popover::showEvent(QShowEvent *event)
{
    shape();
    QFrame::showEvent(event);
}

void Popover::resizeEvent(QResizeEvent *event)
{
    shape();
    QFrame::resizeEvent(event);
    // What it shows may grow once it is open (a detail that takes in a new snapshot): it stays
    // on the screen.
    if (!m_anchor.isNull())
        place();
}

void Popover::shape()
{
    m_shaped = !platform::seeThroughWindows();
    if (m_shaped)
        setMask(QRegion(outline().toFillPolygon().toPolygon()));
    else
        clearMask();
}

void Popover::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The ground of a sheet: the soft fills, hover fills and outlines of its controls stand out
    // of it as they do on a sheet, where the dark look's raised grey, the soft fills' own, would
    // swallow them. Its edge sets it off the window under it.
    const QColor ground = BUI::sheet.resolve(this);
    // A shaped window has no see-through edge: the soft pixels of its outline lie on the ground.
    if (m_shaped)
        painter.fillRect(rect(), ground);
    painter.fillPath(outline(), ground);
    Painting::strokeInside(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), Radius::lg, BUI::edge.resolve(this),
                           1);
}

} // namespace corvane
