#include "support/Wait.h"

#include <QAbstractAnimation>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

namespace corvane::test {

bool waitUntil(const std::function<bool()> &condition, std::chrono::milliseconds timeout)
{
    const QDeadlineTimer deadline(timeout);
    // The loop sleeps until something happens rather than spinning, so tests waiting in
    // parallel leave the processors to what they wait for; the tick wakes it for conditions
    // no event announces (another process's state, a file).
    QTimer tick;
    tick.start(10);
    while (!condition()) {
        // Work already queued runs before the deadline counts, and the condition gets a last
        // look after it: on a loaded machine the whole time-out can pass before this process
        // has the processor again.
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        if (deadline.hasExpired())
            return condition();
    }
    return true;
}

void runQueued()
{
    // Views follow a change through a queued re-read, which may wake others in turn: room to spare.
    for (int hop = 0; hop < 8; ++hop)
        QCoreApplication::processEvents();
}

namespace {

// Qt's own animation driver under a name of ours: Qt runs a driver exactly while some animation
// runs, and this one says so.
class AnimationDriver : public QAnimationDriver {
public:
    AnimationDriver()
    {
        m_tick.setTimerType(Qt::PreciseTimer);
        m_tick.setInterval(16);
        QObject::connect(&m_tick, &QTimer::timeout, this, &QAnimationDriver::advance);
        QObject::connect(this, &QAnimationDriver::started, &m_tick, qOverload<>(&QTimer::start));
        QObject::connect(this, &QAnimationDriver::stopped, &m_tick, &QTimer::stop);
        install();
    }

private:
    QTimer m_tick;
};

} // namespace

bool waitUntilStill(std::chrono::milliseconds timeout)
{
    static AnimationDriver *const driver = new AnimationDriver;
    const QDeadlineTimer deadline(timeout);
    // Qt starts the driver for a new animation from the event loop, so an animation started by
    // work still queued has not made the driver run yet: still is no animation running once
    // that work has run.
    do {
        if (!waitUntil([] { return !driver->isRunning(); }, std::chrono::milliseconds(deadline.remainingTime())))
            return false;
        runQueued();
    } while (driver->isRunning());
    return true;
}

void runPast(std::chrono::milliseconds interval)
{
    // Qt may move a coarse timer's deadline by up to a twentieth of its interval either way.
    // Timers that are due fire in the order of their deadlines, so a precise one due after
    // that margin comes after the code's timer even when both fall due in one late wake-up.
    QEventLoop loop;
    QTimer end;
    end.setTimerType(Qt::PreciseTimer);
    end.setSingleShot(true);
    QObject::connect(&end, &QTimer::timeout, &loop, &QEventLoop::quit);
    end.start(interval + interval / 20 + std::chrono::milliseconds(1));
    loop.exec();
}

} // namespace corvane::test
