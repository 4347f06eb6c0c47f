#pragma once

#include <QObject>
#include <QPointer>

#include <concepts>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QWidget;

namespace corvane {

namespace detail {
struct TrackingRun;
}

// One recording of which observed fields a piece of code read. While the handle
// lives, the first change of any of those fields calls its callback, once.
// Dropping the handle cancels the recording.
using TrackingHandle = std::shared_ptr<detail::TrackingRun>;

// Runs `body`, records the observed fields it reads (directly, not through a
// nested recording) and calls `onChange` once when one of them changes.
[[nodiscard]] TrackingHandle track(const std::function<void()> &body, std::function<void()> onChange);

// What every observed field shares: who read it, and telling them of a change.
class ObservedBase {
public:
    ObservedBase() = default;
    // A copy is a new field: readers of the original do not follow it.
    ObservedBase(const ObservedBase &) {}
    ObservedBase &operator=(const ObservedBase &) { return *this; }

protected:
    void noteRead() const;
    void noteChange();

private:
    mutable std::vector<std::weak_ptr<detail::TrackingRun>> m_readers;
};

// A field of a state object whose readers are told when its value changes.
// Types without == tell their readers on every write.
template <typename T>
class Observed : public ObservedBase {
public:
    Observed() = default;
    explicit Observed(T initial) : m_value(std::move(initial)) {}

    // Reads the value and, inside a recording, subscribes to its changes.
    const T &get() const
    {
        noteRead();
        return m_value;
    }
    const T &operator()() const { return get(); }

    // Reads the value without subscribing.
    const T &peek() const { return m_value; }

    // Returns whether the value changed (and the readers were told).
    bool set(T value)
    {
        if constexpr (std::equality_comparable<T>) {
            if (value == m_value)
                return false;
        }
        m_value = std::move(value);
        noteChange();
        return true;
    }

private:
    T m_value{};
};

// Change tracking for hand-drawn views and other owners that redraw from state:
// the owner sets `update` (code that reads state and redraws) and calls
// `track()`. A change of anything `update` read schedules one rerun on a later
// event-loop turn, however many changes arrive before it; the rerun records the
// reads afresh. Callbacks hold the tracker weakly: once it is gone, queued work
// does nothing.
class UpdateTracker : public QObject {
    Q_OBJECT
public:
    explicit UpdateTracker(QObject *parent = nullptr);
    ~UpdateTracker() override;

    void setUpdate(std::function<void()> update);
    bool hasUpdate() const { return bool(m_update); }
    bool pending() const { return m_pending; }

    // Runs `update` now under tracking; does nothing without one.
    void track();

private:
    void changed();

    std::function<void()> m_update;
    TrackingHandle m_recording;
    bool m_pending = false;
};

// For a widget that reads state in its paintEvent: wrap the painting in
// `paint(...)`, and the widget repaints when anything it read changes.
class PaintTracking {
public:
    explicit PaintTracking(QWidget *view);

    template <typename Body>
    void paint(Body &&body)
    {
        m_recording = track(std::forward<Body>(body), [view = m_view] { scheduleRepaint(view); });
    }

private:
    static void scheduleRepaint(const QPointer<QWidget> &view);

    QPointer<QWidget> m_view;
    TrackingHandle m_recording;
};

} // namespace corvane
