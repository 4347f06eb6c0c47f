/*
 * Runs a callback from a repeating timer whose interval is worked out once, at construction, from
 * the screen the view's window is on then.
 */
#include "ui/FrameTicker.h"

#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <cmath>

namespace corvane {

int FrameTicker::rateFor(std::optional<qreal> refreshRate)
{
    if (!refreshRate)
        return 60;
    const int rate = int(std::lround(*refreshRate));
    // A 24 Hz screen is raised to 30, while 59.94 has already been rounded to 60; the divisor for
    // the timer's interval is so never zero.
    return rate < 31 ? 30 : rate;
}

FrameTicker::FrameTicker(QWidget *view, std::function<void()> tick) : QObject(view), m_tick(std::move(tick))
{
    const QWindow *window = view ? view->window()->windowHandle() : nullptr;
    const QScreen *screen = window ? window->screen() : nullptr;
    const int rate = rateFor(screen ? std::optional<qreal>(screen->refreshRate()) : std::nullopt);
    m_timer.setTimerType(Qt::PreciseTimer);
    // Whole milliseconds: 60 frames a second give 16.67, rounded to 17.
    m_timer.setInterval(qRound(1000.0 / rate));
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (m_tick)
            m_tick();
    });
    m_timer.start();
}

void FrameTicker::invalidate()
{
    m_timer.stop();
}

} // namespace corvane
