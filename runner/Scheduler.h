#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QTimer>

#include <functional>
#include <optional>

namespace corvane::runner {

// The routines and the clock that runs them: every N minutes, once at a moment,
// or daily at a time on chosen weekdays. Each routine keeps next_run, last_run and
// last_error. The clock is injectable so that tests need not wait.
class Scheduler : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    // Carries out one run of a routine; returns the Spanish failure text, or empty.
    // May update the routine (its "agent_id").
    using Run = std::function<QString(QJsonObject &routine)>;

    Scheduler(Clock clock, int tickMs, QObject *parent = nullptr);

    void setRun(Run run) { m_run = std::move(run); }
    // Checks project ids given in a body; set by the runner.
    std::function<bool(const QString &)> projectExists;

    void load(const QJsonArray &saved);
    QJsonArray routines() const;
    bool usesProject(const QString &projectId) const;

    // These throw an ApiError for an unknown id or bad input.
    QString create(const QJsonObject &body);
    void update(const QString &id, const QJsonObject &body);
    void remove(const QString &id);
    void runNow(const QString &id);

    // Runs every enabled routine that is due.
    void tick();

    // When a routine with this schedule next runs after `now`, in seconds since 1970.
    static std::optional<double> nextRun(const QJsonObject &schedule, const QDateTime &now,
                                         std::optional<double> lastRun);

signals:
    void changed(bool persist);

private:
    QJsonObject validated(const QJsonObject &body) const;
    int indexOf(const QString &id) const;
    void run(QJsonObject &routine);
    void plan(QJsonObject &routine);

    Clock m_clock;
    Run m_run;
    QList<QJsonObject> m_routines;
    QTimer m_timer;
};

} // namespace corvane::runner
