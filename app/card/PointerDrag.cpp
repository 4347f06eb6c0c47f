#include "card/PointerDrag.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineF>
#include <QMouseEvent>
#include <QWindow>

namespace corvane {

PointerDrag::PointerDrag(QObject *parent) : QObject(parent)
{
}

void PointerDrag::press(QPointF global, QWindow *window)
{
    end(Ending::lost);
    m_start = global;
    m_last = global;
    m_window = window;
    m_dragged = false;
    m_click = false;
    m_following = true;
    // Installed last, it sees the pointer's and the keys' events before anyone else does,
    // whichever widget or window they go to, and none at all once the gesture ended.
    QCoreApplication::instance()->installEventFilter(this);
    m_focus = connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow *focused) {
        if (focused != m_window)
            end(Ending::lost);
    });
}

void PointerDrag::moved(QPointF global)
{
    if (global == m_last)
        return; // the window's event and then its widget's
    m_last = global;
    if (!m_dragged && QLineF(m_start, global).length() < kThreshold)
        return;
    m_dragged = true;
    if (onDrag)
        onDrag(QSizeF(global.x() - m_start.x(), global.y() - m_start.y()));
}

bool PointerDrag::eventFilter(QObject *, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseMove: {
        const auto *mouse = static_cast<const QMouseEvent *>(event);
        // Qt's own moves (a widget shown under the pointer) carry no buttons; the application's
        // state of the buttons says whether the left one is still down.
        if (mouse->buttons() & Qt::LeftButton || QGuiApplication::mouseButtons() & Qt::LeftButton)
            moved(mouse->globalPosition());
        else
            end(Ending::lost); // it came up where this application did not see it
        return false;
    }
    case QEvent::MouseButtonPress:
        // The left button went down again: it came up where this application did not see it.
        if (static_cast<const QMouseEvent *>(event)->button() == Qt::LeftButton)
            end(Ending::lost);
        return false;
    case QEvent::MouseButtonRelease: {
        const auto *mouse = static_cast<const QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            moved(mouse->globalPosition());
            end(Ending::letGo);
        }
        return false;
    }
    case QEvent::KeyPress:
        if (static_cast<const QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            // The key is the drag's; a press that has not moved yet leaves it to the others.
            const bool dragged = m_dragged;
            end(Ending::takenBack);
            return dragged;
        }
        return false;
    default: return false;
    }
}

void PointerDrag::end(Ending ending)
{
    if (!m_following)
        return;
    m_following = false;
    QCoreApplication::instance()->removeEventFilter(this);
    disconnect(m_focus);
    m_click = ending == Ending::letGo && !m_dragged;
    if (!m_dragged)
        return;
    // Last: either may end the life of what owns this.
    if (ending == Ending::takenBack) {
        if (onCancel)
            onCancel();
    } else if (onRelease) {
        onRelease();
    }
}

} // namespace corvane
