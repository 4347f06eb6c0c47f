#pragma once

#include "awake/AwakeState.h"
#include "awake/NoticeContent.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

namespace corvane {

class Awake;
class Store;

// What keep-awake reads of this computer and the one thing it asks of it. The readings that
// ask the desktop's services come later, never holding up the interface.
class AwakeSystem {
public:
    virtual ~AwakeSystem() = default;

    virtual QCoro::Task<PowerSource> power() = 0;
    // The machine has reached a point where it cools itself down.
    virtual bool hot() = 0;
    // Seconds since the user's last input; none when unknown.
    virtual QCoro::Task<std::optional<double>> idleSeconds() = 0;
    virtual void suspend() = 0;
    // Turns the screen off now; the computer goes on working.
    virtual void blankScreen() = 0;
};

// Keeps keep-awake current between snapshots and acts around sleep: a 20 s
// tick reads the power supply and the heat, and, while a remote runner is
// selected, this computer's own runner; before a sleep it notes who was
// working, and after a long sleep it tells the user who was cut off, offering
// to resume them. When a hold for agents ends it carries out the after-work
// choice: sleep now (only when the user has been away for the grace period)
// or a notice.
class AwakeDriver : public QObject {
    Q_OBJECT
public:
    using Post = std::function<void(const QString &identifier, const NoticeContent &content)>;
    using Clock = std::function<QDateTime()>;

    AwakeDriver(Awake &awake, Store &store, AwakeSystem &system, Post post, Clock clock = &QDateTime::currentDateTime,
                QObject *parent = nullptr);

    // Idempotent.
    void start();
    // Resumes those of these agents that are not live.
    void resume(const QStringList &ids);

    void willSleep();
    void didWake();

    // Shortened by tests.
    std::chrono::milliseconds tickInterval{std::chrono::seconds(20)};
    std::chrono::milliseconds wakeNoticeDelay{std::chrono::seconds(20)};

private:
    void tick();
    QCoro::Task<> readPower();
    QCoro::Task<> sleepIfAway();
    void workEnded();
    void postWakeNotice(const QList<Agent> &slept, const QDateTime &sleptAt);

    Awake &m_awake;
    Store &m_store;
    AwakeSystem &m_system;
    Post m_post;
    Clock m_clock;
    QTimer m_timer;
    bool m_started = false;
    bool m_polling = false;
    bool m_readingPower = false;
    QList<Agent> m_sleptWith;
    std::optional<QDateTime> m_sleptAt;
};

} // namespace corvane
