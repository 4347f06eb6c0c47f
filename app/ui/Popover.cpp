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
    const QRect global(from->mapToGlobal(anchor.topLeft()), anchor.size());
    const QRect screen = from->screen() ? from->screen()->availableGeometry() : QRect();
    QPoint at(global.right() + 6, global.top() - 8);
    if (!screen.isNull()) {
        if (at.x() + width() > screen.right())
            at.setX(std::max(screen.left(), global.left() - width() - 6));
        at.setY(std::clamp(at.y(), screen.top(), std::max(screen.top(), screen.bottom() - height())));
    }
    move(at);
    show();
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
    const QColor ground = BUI::raised.resolve(this);
    // A shaped window has no see-through edge: the soft pixels of its outline lie on the ground.
    if (m_shaped)
        painter.fillRect(rect(), ground);
    painter.fillPath(outline(), ground);
    Painting::strokeInside(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), Radius::lg, BUI::line.resolve(this),
                           1);
}

} // namespace corvane
