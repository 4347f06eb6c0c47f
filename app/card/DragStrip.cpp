#include "card/DragStrip.h"

#include "ui/Keys.h"

#include <QMouseEvent>

#include <utility>

namespace corvane {

DragStrip::DragStrip(QWidget *parent) : QWidget(parent)
{
    // It draws nothing: a paint of it would cost only Qt's work at every repaint of what lies
    // under it (the light around its card repaints the card's corners at every frame).
    setUpdatesEnabled(false);
    m_drag.onDrag = [this](QSizeF by) {
        if (onDrag)
            onDrag(by);
    };
    m_drag.onRelease = [this] {
        if (onRelease)
            onRelease();
    };
    m_drag.onCancel = [this] {
        if (onCancel)
            onCancel();
    };
}

void DragStrip::pressed(const QMouseEvent &event, int clicks)
{
    if (onPress)
        onPress();
    m_drag.press(event.globalPosition(), window()->windowHandle());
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

// The drag follows the pointer itself, wherever its events go.
void DragStrip::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
}

void DragStrip::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    const int clicks = std::exchange(m_clicks, 0);
    if (m_drag.takeClick() && clicks == 1 && onClickAt)
        onClickAt(event->position());
}

ResizeGrip::ResizeGrip(QWidget *parent) : DragStrip(parent)
{
    setCursor(resizeCornerCursor());
}

} // namespace corvane
