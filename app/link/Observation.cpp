#include "link/Observation.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>
#include <utility>
#include <vector>

namespace corvane {

namespace detail {

struct TrackingRun {
    std::function<void()> onChange;
    bool fired = false;
};

namespace {
// The recordings in progress on this thread, innermost last.
thread_local std::vector<std::shared_ptr<TrackingRun>> recordings;
} // namespace

} // namespace detail

TrackingHandle track(const std::function<void()> &body, std::function<void()> onChange)
{
    auto run = std::make_shared<detail::TrackingRun>();
    run->onChange = std::move(onChange);
    detail::recordings.push_back(run);
    struct Pop {
        ~Pop() { detail::recordings.pop_back(); }
    } pop;
    body();
    return run;
}

void unfollowed(const std::function<void()> &body)
{
    // The reads land in a recording of their own, which ends unheard as its handle goes.
    (void)track(body, {});
}

void ObservedBase::noteRead() const
{
    if (detail::recordings.empty())
        return;
    const auto &run = detail::recordings.back();
    // Forget readers that ended, and read this field only once per recording.
    std::erase_if(m_readers, [](const auto &reader) {
        const auto live = reader.lock();
        return !live || live->fired;
    });
    const bool known = std::any_of(m_readers.begin(), m_readers.end(),
                                   [&](const auto &reader) { return reader.lock() == run; });
    if (!known)
        m_readers.push_back(run);
}

bool ObservedBase::followed() const
{
    return std::any_of(m_readers.begin(), m_readers.end(), [](const auto &reader) {
        const auto live = reader.lock();
        return live && !live->fired;
    });
}

void ObservedBase::noteChange()
{
    // A callback may read this field again under a new recording: work on a copy.
    auto readers = std::exchange(m_readers, {});
    for (const auto &reader : readers) {
        const auto run = reader.lock();
        if (!run || run->fired)
            continue;
        run->fired = true;
        if (run->onChange)
            run->onChange();
    }
}

UpdateTracker::UpdateTracker(QObject *parent) : QObject(parent)
{
}

UpdateTracker::~UpdateTracker() = default;

void UpdateTracker::setUpdate(std::function<void()> update)
{
    m_update = std::move(update);
    if (!m_update)
        m_recording.reset();
}

namespace {

// The trackers that changes have scheduled, rerun together on the next event-loop turn: a change
// that wakes many readers (the animation clock's tick wakes every mascot) costs one wake-up of
// the loop, not one per reader.
std::vector<QPointer<UpdateTracker>> &scheduled()
{
    static std::vector<QPointer<UpdateTracker>> trackers;
    return trackers;
}

} // namespace

void UpdateTracker::track()
{
    if (!m_update)
        return;
    QPointer<UpdateTracker> self(this);
    m_recording = corvane::track(m_update, [self] {
        if (self)
            self->changed();
    });
}

void UpdateTracker::changed()
{
    if (m_pending)
        return;
    m_pending = true;
    // The writer's call stack is not ours to run in: the rerun waits for the event loop.
    if (scheduled().empty())
        QMetaObject::invokeMethod(QCoreApplication::instance(), &UpdateTracker::rerunScheduled, Qt::QueuedConnection);
    scheduled().emplace_back(this);
}

void UpdateTracker::rerunScheduled()
{
    // What the reruns change schedules the next turn's.
    for (const QPointer<UpdateTracker> &tracker : std::exchange(scheduled(), {})) {
        if (!tracker)
            continue;
        tracker->m_pending = false;
        tracker->track();
    }
}

} // namespace corvane
