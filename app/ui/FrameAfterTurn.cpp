#include "ui/FrameAfterTurn.h"

#include "ui/ZozevClock.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace corvane {

FrameAfterTurn::FrameAfterTurn(QWidget *window) : QObject(window), m_window(window)
{
    window->installEventFilter(this);
    m_clockLate.setSingleShot(true);
    m_clockLate.setInterval(2 * 1000 / int(ZozevPace::smooth));
    const auto release = [this] {
        if (!m_waiting)
            return;
        m_waiting = false;
        m_clockLate.stop();
        requestFrame();
    };
    connect(&m_clockLate, &QTimer::timeout, this, release);
    connect(&ZozevClock::shared(), &ZozevClock::ticked, this, release);
}

void FrameAfterTurn::requestFrame()
{
    // Posted events are delivered in the order they came, so the request goes behind every
    // hop posted until now, and the hops those post are behind it again in the next round.
    QCoreApplication::postEvent(m_window, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
}

bool FrameAfterTurn::waitsForClock() const
{
    const ZozevClock &clock = ZozevClock::shared();
    return clock.running() == ZozevPace::smooth && clock.ticks() == m_paintedAt
        && !(m_sinceInput.isValid() && m_sinceInput.elapsed() < kInputMs);
}

bool FrameAfterTurn::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_native) {
        if (event->isInputEvent())
            m_sinceInput.start();
        return false;
    }
    if (watched != m_window || event->type() != QEvent::UpdateRequest)
        return false;
    // The native window exists once the window has been shown, before its first frame.
    if (QWindow *native = m_window->windowHandle(); native != m_native) {
        m_native = native;
        if (native)
            native->installEventFilter(this);
    }
    if (m_heldBack < kRounds) {
        ++m_heldBack;
        requestFrame();
        return true;
    }
    m_heldBack = 0;
    if (waitsForClock()) {
        // The repaint manager takes the request as still pending and posts no other meanwhile.
        m_waiting = true;
        m_clockLate.start();
        return true;
    }
    m_paintedAt = ZozevClock::shared().ticks();
    return false;
}

} // namespace corvane
