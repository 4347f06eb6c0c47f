/*
 * Shares one single-shot timer among the registered clients, alternating slices of parsing with
 * display frames. wake() and queue() flag an entry and bring the timer forward; tick() then drains
 * queued output, runs due frames once a frame interval has passed, and lets schedule() choose the
 * next timeout. Client calls can add or remove entries, so the loops copy the pointers first and
 * look entries up again.
 */
#include "term/TermClock.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace corvane::platform {

TermClock::Client::~Client()
{
    // Removing the entry here is what lets holds() tell tick() and drain() that a copied pointer
    // is dead.
    TermClock::shared().leave(this);
}

TermClock &TermClock::shared()
{
    // Never deleted, so a client destroyed during static teardown can still reach it.
    static TermClock *instance = new TermClock;
    return *instance;
}

TermClock::TermClock()
{
    m_elapsed.start();
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &TermClock::tick);
}

int TermClock::frameInterval() const
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const qreal rate = screen ? screen->refreshRate() : 0;
    // Screens that report nothing usable get the common 60 Hz; rounding up keeps two frames
    // from ever falling within one refresh.
    return int(std::ceil(1000.0 / (rate >= 30 && rate <= 500 ? rate : 60)));
}

// The reference points into a vector: adding or removing a client may invalidate it, so don't keep
// it across a client call.
TermClock::Entry &TermClock::entryOf(Client *client)
{
    for (Entry &entry : m_entries)
        if (entry.client == client)
            return entry;
    return m_entries.emplace_back(Entry{client});
}

bool TermClock::holds(const Client *client) const
{
    return std::any_of(m_entries.begin(), m_entries.end(), [client](const Entry &e) { return e.client == client; });
}

void TermClock::wake(Client *client)
{
    Entry &entry = entryOf(client);
    if (entry.awake)
        return;
    entry.awake = true;
    // At 60 Hz the interval is 17 ms: 5 ms after the last frame the wait is 12. Before the first
    // frame m_lastFrame is hugely negative and the wait clamps to 0.
    const int wait = int(std::clamp<qint64>(m_lastFrame + frameInterval() - now(), 0, frameInterval()));
    if (!m_timer.isActive() || m_timer.remainingTime() > wait)
        m_timer.start(wait);
}

void TermClock::queue(Client *client)
{
    Entry &entry = entryOf(client);
    if (entry.queued)
        return;
    entry.queued = true;
    // A pending frame wait is cut to zero; tick() still holds frames back until the interval is
    // over.
    if (!m_timer.isActive() || m_timer.remainingTime() > 0)
        m_timer.start(0);
}

void TermClock::leave(Client *client)
{
    std::erase_if(m_entries, [client](const Entry &e) { return e.client == client; });
    if (m_entries.empty())
        m_timer.stop();
}

bool TermClock::mayParseNow()
{
    const qint64 at = now();
    if (at - m_windowStart >= frameInterval()) {
        m_windowStart = at;
        m_spentInWindow = 0;
    }
    // Refuses only once 4,000,000 ns are used up, so a parse admitted just below that may overrun.
    return m_spentInWindow < qint64(kBudgetMs) * 1'000'000;
}

void TermClock::spent(qint64 nanoseconds)
{
    m_spentInWindow += nanoseconds;
}

bool TermClock::takeBacklogPaint()
{
    // tick() advances m_lastFrame before calling the clients, so the first caller in a frame wins.
    if (m_backlogPaintFrame == m_lastFrame)
        return false;
    m_backlogPaintFrame = m_lastFrame;
    return true;
}

void TermClock::painted(qint64 pixels, qint64 nanoseconds)
{
    // Weighed by pixels: a small paint (a cursor cell) costs much per pixel and says little
    // about a frame's worth of them.
    constexpr double keep = 0.9;
    m_paintedNs = keep * m_paintedNs + double(nanoseconds);
    m_paintedPixels = keep * m_paintedPixels + double(pixels);
}

void TermClock::tick()
{
    drain();
    const qint64 at = now();
    if (at - m_lastFrame >= frameInterval()) {
        std::vector<Client *> due;
        const size_t count = m_entries.size();
        for (size_t i = 0; i < count; ++i) {
            const Entry &entry = m_entries[(m_nextFrame + i) % count];
            if (entry.awake || entry.due <= at)
                due.push_back(entry.client);
        }
        if (!due.empty())
            m_lastFrame = at;
        m_drawnInFrame = 0;
        const double perPixel = m_paintedPixels > 0 ? m_paintedNs / m_paintedPixels : 0;
        // At 6 ns a pixel, 6 ms buys 1,000,000 pixels; at 2 ns it would buy 3,000,000, capped to
        // 2,000,000.
        const qint64 budget = perPixel > 0 ? std::min(kFramePixels, qint64(kPaintBudgetMs * 1e6 / perPixel))
                                           : kFramePixels;
        for (Client *client : due) {
            // A client may be destroyed by what another one's frame set off.
            if (!holds(client))
                continue;
            Entry &entry = entryOf(client);
            if (m_drawnInFrame >= budget) {
                // Shown at the next frame, first.
                entry.awake = true;
                continue;
            }
            // Cleared before the call, so a wake() made from within frame() survives it.
            entry.awake = false;
            entry.due = kNever;
            const qint64 next = client->frame(at);
            if (!holds(client))
                continue;
            Entry &served = entryOf(client);
            served.due = next;
            m_nextFrame = size_t(&served - m_entries.data()) + 1;
        }
    }
    schedule();
}

void TermClock::drain()
{
    std::vector<Client *> queued;
    const size_t count = m_entries.size();
    for (size_t i = 0; i < count; ++i) {
        const Entry &entry = m_entries[(m_nextDrain + i) % count];
        if (entry.queued)
            queued.push_back(entry.client);
    }
    const QDeadlineTimer deadline(kBudgetMs, Qt::PreciseTimer);
    for (Client *client : queued) {
        // Clients not reached keep their queued flag, so schedule() restarts the timer at once for
        // them.
        if (deadline.hasExpired())
            break;
        if (!holds(client))
            continue;
        const bool left = client->drainUntil(deadline);
        if (!holds(client))
            continue;
        Entry &entry = entryOf(client);
        entry.queued = left;
        // The next drain starts after the last one served, so no backlog waits behind another.
        m_nextDrain = size_t(&entry - m_entries.data()) + 1;
    }
}

void TermClock::schedule()
{
    bool queued = false;
    bool awake = false;
    qint64 due = kNever;
    for (const Entry &entry : m_entries) {
        queued |= entry.queued;
        awake |= entry.awake;
        due = std::min(due, entry.due);
    }
    const qint64 at = now();
    // A zero timeout still returns to the event loop between slices, and tick() checks for a frame
    // after draining. Due times are capped at 60 s: a tick that comes early just schedules again.
    if (queued)
        m_timer.start(0);
    else if (awake)
        m_timer.start(int(std::clamp<qint64>(m_lastFrame + frameInterval() - at, 0, frameInterval())));
    else if (due != kNever)
        m_timer.start(int(std::clamp<qint64>(due - at, 0, 60'000)));
    else
        m_timer.stop();
}

} // namespace corvane::platform
