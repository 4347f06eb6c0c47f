#pragma once

#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

namespace corvane {

class UpdateEngine;

// When updates are looked for without the user asking: at launch when the running version is
// new here or a check is due, then once a day while the program runs, and at once after the
// computer wakes when the day passed while it slept (a timer does not count time asleep). A
// build without updates, or a copy that cannot update itself, keeps no timer at all.
class UpdateSchedule : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    explicit UpdateSchedule(UpdateEngine &engine, std::chrono::milliseconds interval = std::chrono::hours(24),
                            Clock now = &QDateTime::currentDateTimeUtc, QObject *parent = nullptr);

    // At launch; `newVersion`: this version runs here for the first time.
    void start(bool newVersion);
    // The computer woke from sleep.
    void woke();

    // Whether a background check is waiting on the timer.
    bool waiting() const { return m_timer.isActive(); }

private:
    bool enabled() const;
    // When the next background check is due: a day after the later of the last reading of the
    // feed and the last attempt, which a failed reading does not move.
    QDateTime due() const;
    void checkNow();
    void arm();

    UpdateEngine &m_engine;
    std::chrono::milliseconds m_interval;
    Clock m_now;
    QTimer m_timer;
    QDateTime m_attempted;
    bool m_started = false;
};

} // namespace corvane
