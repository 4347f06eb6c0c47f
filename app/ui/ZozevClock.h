#pragma once

#include "link/Observation.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QTimer>
#include <QUuid>

#include <optional>

class QWidget;

namespace corvane {

// How often an animated view wants to redraw, in frames per second. `second` is for texts
// that move with the time, such as "hace 5 min".
enum class ZozevPace { second = 1, slow = 5, steady = 15, smooth = 30 };

std::optional<ZozevPace> paceFromFps(int fps);

// The one frame clock of the mascots and status lights. It ticks at the fastest
// pace any shown view wants, only while a window of the application is visible,
// and has no timer at all otherwise. Views read the counter of their pace
// (observed) to redraw at that rate, and `date()` as their animation time.
class ZozevClock : public QObject {
    Q_OBJECT
public:
    static ZozevClock &shared();

    // Advance 30, 15 and 5 times a second; each changes only when its value does.
    int smooth() const { return m_smooth.get(); }
    int steady() const { return m_steady.get(); }
    int slow() const { return m_slow.get(); }
    // Advances once a second, whatever the pace the clock runs at.
    int seconds() const { return m_seconds.get(); }
    // The counter of `pace`, observed: a tracked painter that reads it repaints at that rate.
    int counter(ZozevPace pace) const;
    // The time of the last tick (not observed).
    QDateTime date() const { return m_date; }

    // Registers what a shown view wants; no pace removes it.
    void want(const QUuid &id, std::optional<ZozevPace> pace);

    // Whether a window of the application is visible; the clock rests while not.
    void setSeen(bool seen);
    bool seen() const { return m_seen; }

    std::optional<ZozevPace> running() const { return m_running; }
    bool hasTimer() const { return m_timer != nullptr; }
    int timerInterval() const;
    int ticks() const { return m_ticks; }

    // One timer fire; public so tests step the clock without waiting.
    void tick();

signals:
    // After each tick, once the counters are set.
    void ticked();

private:
    ZozevClock();
    void reschedule();
    void watchWindows();

    Observed<int> m_smooth{0};
    Observed<int> m_steady{0};
    Observed<int> m_slow{0};
    Observed<int> m_seconds{0};
    QDateTime m_date = QDateTime::currentDateTimeUtc();
    QHash<QUuid, ZozevPace> m_wanted;
    QTimer *m_timer = nullptr;
    std::optional<ZozevPace> m_running;
    int m_ticks = 0;
    bool m_seen = true;
};

// Ties a widget's wanted pace to the clock: registered while the widget is
// shown, removed when it is hidden or destroyed.
class Ticking : public QObject {
    Q_OBJECT
public:
    explicit Ticking(QWidget *view);
    ~Ticking() override;

    void setPace(std::optional<ZozevPace> pace);
    std::optional<ZozevPace> pace() const { return m_pace; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void sync();

    QWidget *m_view;
    QUuid m_id = QUuid::createUuid();
    std::optional<ZozevPace> m_pace;
};

} // namespace corvane
