#include "ui/FrameAfterTurn.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace corvane {

FrameAfterTurn::FrameAfterTurn(QWidget *window) : QObject(window), m_window(window)
{
    window->installEventFilter(this);
}

bool FrameAfterTurn::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window || event->type() != QEvent::UpdateRequest)
        return false;
    if (m_heldBack == kRounds) {
        m_heldBack = 0;
        return false;
    }
    ++m_heldBack;
    // Posted events are delivered in the order they came, so the request goes behind every
    // hop posted until now, and the hops those post are behind it again in the next round.
    QCoreApplication::postEvent(m_window, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
    return true;
}

} // namespace corvane
