#include "ui/WheelFollowsFocus.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QScrollBar>
#include <QTabBar>
#include <QWheelEvent>

namespace corvane {

void WheelFollowsFocus::install(QObject *owner)
{
    QApplication::instance()->installEventFilter(new WheelFollowsFocus(owner));
}

bool WheelFollowsFocus::changesWithWheel(const QWidget *widget)
{
    // A scroll bar moves what it scrolls: that is what the wheel is for.
    if (qobject_cast<const QScrollBar *>(widget))
        return false;
    return qobject_cast<const QComboBox *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget)
        || qobject_cast<const QAbstractSlider *>(widget) || qobject_cast<const QTabBar *>(widget);
}

bool WheelFollowsFocus::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Polish && event->type() != QEvent::Wheel)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || !changesWithWheel(widget))
        return false;
    if (event->type() == QEvent::Polish) {
        // Such controls take the focus from a wheel turn by default, which would let the very
        // turn that scrolls past them change them.
        if ((widget->focusPolicy() & Qt::WheelFocus) == Qt::WheelFocus)
            widget->setFocusPolicy(Qt::StrongFocus);
        return false;
    }
    if (widget->hasFocus())
        return false;
    // Hand the turn up the control's holders until one takes it, as an ignored turn would go.
    auto *wheel = static_cast<QWheelEvent *>(event);
    QPointF at = wheel->position();
    for (QWidget *holder = widget; !holder->isWindow() && !holder->testAttribute(Qt::WA_NoMousePropagation);) {
        at = holder->mapToParent(at);
        holder = holder->parentWidget();
        QWheelEvent turn(at, wheel->globalPosition(), wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(),
                         wheel->modifiers(), wheel->phase(), wheel->inverted(), wheel->source(),
                         wheel->pointingDevice());
        turn.setTimestamp(wheel->timestamp());
        QCoreApplication::sendEvent(holder, &turn);
        if (turn.isAccepted())
            break;
    }
    return true;
}

} // namespace corvane
