/*
 * Runs each delay on its own single-shot timer, kept in a table by ticket until it fires or is
 * cancelled.
 */
#include "awake/NoticeClock.h"

#include <QTimer>

namespace corvane {

NoticeClock::Ticket SystemNoticeClock::after(std::chrono::milliseconds delay, std::function<void()> fire)
{
    // Tickets start at 1, so 0 is never handed out.
    const Ticket ticket = ++m_last;
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    connect(timer, &QTimer::timeout, this, [this, ticket, fire = std::move(fire)] {
        // Removed before the callback runs, so cancelling this ticket from inside it does nothing.
        // The timer is still emitting here, hence the deferred deletion.
        if (QTimer *done = m_timers.take(ticket))
            done->deleteLater();
        fire();
    });
    m_timers.insert(ticket, timer);
    timer->start(delay);
    return ticket;
}

void SystemNoticeClock::cancel(Ticket ticket)
{
    if (QTimer *timer = m_timers.take(ticket))
        delete timer;
}

} // namespace corvane
