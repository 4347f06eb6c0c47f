#pragma once

#include <QApplication>
#include <QList>
#include <QWheelEvent>
#include <QWidget>

namespace corvane::test {

// Turns the wheel `notches` (down when negative) over the middle of `widget`, delivered as the
// application delivers a turn: to the widget under the pointer, then up through its holders until
// one takes it. Gives whether one did.
inline bool turnWheel(QWidget *widget, int notches = -1)
{
    QPointF at = QRectF(widget->rect()).center();
    const QPointF global = widget->mapToGlobal(at);
    for (QWidget *target = widget; target; target = target->parentWidget()) {
        QWheelEvent turn(at, global, QPoint(), QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier,
                         Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(target, &turn);
        if (turn.isAccepted())
            return true;
        if (target->isWindow())
            break;
        at = target->mapToParent(at);
    }
    return false;
}

// Every shown widget inside `root` that a user can reach and change: what the wheel could turn.
inline QList<QWidget *> shownControls(QWidget *root)
{
    QList<QWidget *> found;
    for (QWidget *widget : root->findChildren<QWidget *>())
        if (widget->isVisibleTo(root) && widget->isEnabled() && widget->focusPolicy() != Qt::NoFocus)
            found << widget;
    return found;
}

} // namespace corvane::test
