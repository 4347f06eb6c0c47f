#include "card/DragStrip.h"

#include "ui/Keys.h"

#include <QLineF>
#include <QMouseEvent>

#include <utility>

namespace corvane {

DragStrip::DragStrip(QWidget *parent) : QWidget(parent)
{
    // It draws nothing: a paint of it would cost only Qt's work at every repaint of what lies
    // under it (the light around its card repaints the card's corners at every frame).
    setUpdatesEnabled(false);
}

void DragStrip::pressed(const QMouseEvent &event, int clicks)
{
    if (onPress)
        onPress();
    m_start = event.globalPosition();
    m_dragging = false;
    m_clicks = clicks;
    if (clicks != 2)
        return;
    if (onDoubleAt)
        onDoubleAt(event.position());
    else if (onDouble)
        onDouble();
}

void DragStrip::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() == Qt::LeftButton)
        pressed(*event, 1);
}

// Qt delivers the second press of a double click here instead of as a press.
void DragStrip::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() == Qt::LeftButton)
        pressed(*event, 2);
}

void DragStrip::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    if (!(event->buttons() & Qt::LeftButton) || m_clicks == 0)
        return;
    const QPointF now = event->globalPosition();
    if (!m_dragging && QLineF(m_start, now).length() < kDragThreshold)
        return;
    m_dragging = true;
    if (onDrag)
        onDrag(QSizeF(now.x() - m_start.x(), now.y() - m_start.y()));
}

void DragStrip::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    const int clicks = std::exchange(m_clicks, 0);
    if (m_dragging) {
        if (onRelease)
            onRelease();
    } else if (clicks == 1 && onClickAt) {
        onClickAt(event->position());
    }
}

ResizeGrip::ResizeGrip(QWidget *parent) : DragStrip(parent)
{
    setCursor(resizeCornerCursor());
}

} // namespace corvane
