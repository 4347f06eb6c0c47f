/*
 * Joins keep-awake and the agents' notices to the desktop's services and plugs both into the
 * Store. DesktopAwakeSystem passes the driver's questions and orders on to the platform layer and
 * the login session. Construction connects the parts but does not start the driver; start() does
 * that.
 */
#include "awake/DesktopKeepAwake.h"

#include "platform/Inhibitions.h"
#include "platform/PowerSupply.h"
#include "store/Store.h"

namespace corvane {

DesktopAwakeSystem::DesktopAwakeSystem(QObject *parent) : QObject(parent)
{
}

QCoro::Task<PowerSource> DesktopAwakeSystem::power()
{
    return platform::PowerSupply::read();
}

bool DesktopAwakeSystem::hot()
{
    return platform::runsHot();
}

QCoro::Task<std::optional<double>> DesktopAwakeSystem::idleSeconds()
{
    return m_session.idleSeconds();
}

void DesktopAwakeSystem::suspend()
{
    m_session.suspend();
}

void DesktopAwakeSystem::blankScreen()
{
    platform::blankScreenNow();
}

// Members are built in the header's order, so the callback given to m_answers names a driver that
// does not exist yet and must not run before construction ends.
DesktopKeepAwake::DesktopKeepAwake(Store &store, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_awake(store.defaults(), m_hold, [&store] { return Awake::runnerOf(store); })
    , m_answers(store, [this](const QStringList &ids) { m_driver.resume(ids); })
    , m_desk(store, *store.services().notifications, m_answers)
    , m_driver(m_awake, store, m_system,
               [this](const QString &identifier, const NoticeContent &content) { m_desk.post(identifier, content); })
    , m_notices(store.defaults(), m_desk, m_clock, [&store] { return store.snapshot.peek().agents; })
{
    connect(&m_system.session(), &platform::LoginSession::goingToSleep, &m_driver, &AwakeDriver::willSleep);
    connect(&m_system.session(), &platform::LoginSession::wokeUp, &m_driver, &AwakeDriver::didWake);
    store.setAwake(&m_awake);
    store.setNotices(&m_notices);
}

DesktopKeepAwake::~DesktopKeepAwake()
{
    // This body runs before the members are destroyed, so the Store lets go of both pointers while
    // their objects still exist.
    m_store.setAwake(nullptr);
    m_store.setNotices(nullptr);
}

} // namespace corvane
