#include "link/Observation.h"

#include <QPointer>

#include <algorithm>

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

void UpdateTracker::track()
{
    if (!m_update)
        return;
    QPointer<UpdateTracker> self(this);
    m_recording = corvane::track(m_update, [self] {
        // The writer's call stack is not ours to run in: hop to the event loop.
        if (self)
            QMetaObject::invokeMethod(self, &UpdateTracker::changed, Qt::QueuedConnection);
    });
}

void UpdateTracker::changed()
{
    if (m_pending)
        return;
    m_pending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_pending = false;
            track();
        },
        Qt::QueuedConnection);
}

} // namespace corvane
