#include "support/Wait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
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
    // Views follow a change through a queued call that queues the re-read: two hops, and room to spare.
    for (int hop = 0; hop < 8; ++hop)
        QCoreApplication::processEvents();
}

} // namespace corvane::test
