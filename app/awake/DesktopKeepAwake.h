#pragma once

#include "awake/Awake.h"
#include "awake/AwakeDriver.h"
#include "awake/DesktopNoticeDesk.h"
#include "awake/DesktopPowerHold.h"
#include "awake/NoticeAnswers.h"
#include "awake/NoticeClock.h"
#include "awake/Notices.h"
#include "platform/LoginSession.h"

#include <QObject>

namespace corvane {

// This computer as keep-awake reads it: UPower, the thermal zones and logind.
class DesktopAwakeSystem final : public QObject, public AwakeSystem {
    Q_OBJECT
public:
    explicit DesktopAwakeSystem(QObject *parent = nullptr);

    QCoro::Task<PowerSource> power() override;
    bool hot() override;
    QCoro::Task<std::optional<double>> idleSeconds() override;
    void suspend() override;
    void blankScreen() override;

    platform::LoginSession &session() { return m_session; }

private:
    platform::LoginSession m_session;
};

// Keep-awake and the agents' notices over the desktop's services, plugged
// into the Store: what the application runs.
class DesktopKeepAwake final : public QObject {
    Q_OBJECT
public:
    explicit DesktopKeepAwake(Store &store, QObject *parent = nullptr);
    ~DesktopKeepAwake() override;

    Awake &awake() { return m_awake; }
    // logind's notices of sleep and wake, for others that follow them too.
    platform::LoginSession &session() { return m_system.session(); }
    void start() { m_driver.start(); }

private:
    Store &m_store;
    DesktopPowerHold m_hold;
    Awake m_awake;
    DesktopAwakeSystem m_system;
    NoticeAnswers m_answers;
    DesktopNoticeDesk m_desk;
    AwakeDriver m_driver;
    SystemNoticeClock m_clock;
    Notices m_notices;
};

} // namespace corvane
