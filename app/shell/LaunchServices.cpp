/*
 * Puts the update, notification and keep-awake machinery behind small interfaces, so that the
 * launch code calls the same methods whether a service works or does nothing. Each factory at the
 * end returns a class from the unnamed namespace, owned by the caller. The self-update driver
 * holds references and reads the engine's phase at each call, while the keep-awake service owns
 * the object it starts.
 */
#include "shell/LaunchServices.h"

#include "awake/DesktopKeepAwake.h"
#include "platform/Notifications.h"
#include "shell/FirstRunOffers.h"
#include "updates/AppUpdates.h"
#include "updates/UpdateSettings.h"

#include <QDBusConnection>

namespace corvane {

namespace {

class NoUpdates final : public UpdateDriver {
public:
    void start() override {}
    bool restarting() const override { return false; }
    void check() override {}
    std::optional<QString> readyVersion() const override { return std::nullopt; }
};

class SelfUpdates final : public UpdateDriver {
public:
    // Both references are kept, not copied: the two objects must outlive this driver.
    SelfUpdates(AppUpdates &updates, Store &store) : m_updates(updates), m_store(store) {}

    void start() override { m_updates.start(); }
    bool restarting() const override { return engine().phase().kind == UpdatePhase::Kind::restarting; }
    void check() override { checkForUpdates(m_store, m_updates.engine()); }
    std::optional<QString> readyVersion() const override
    {
        if (engine().phase().kind != UpdatePhase::Kind::ready)
            return std::nullopt;
        // The release is dereferenced, so the phase test above has to come first.
        return engine().phase().release->version;
    }

private:
    const UpdateEngine &engine() const { return m_updates.engine(); }

    AppUpdates &m_updates;
    Store &m_store;
};

// Nothing is asked for here: notices reach the user when a notification server answers.
class DesktopNotificationAccess final : public NotificationAccess {
public:
    // Asks the session bus at each call and keeps no answer, so a server that starts later is
    // found by the next refresh.
    QCoro::Task<State> refresh() override
    {
        const bool answers = co_await platform::notificationServerAnswers(QDBusConnection::sessionBus());
        co_return answers ? State::granted : State::denied;
    }
};

class NoKeepAwake final : public AwakeService {
public:
    void start() override {}
};

class KeepAwakeService final : public AwakeService {
public:
    KeepAwakeService(Store &store, std::function<void()> afterWaking) : m_keepAwake(store)
    {
        // An empty function, the default, is not connected: calling one would throw. m_keepAwake
        // is the connection's context, so the callback ends with it.
        if (afterWaking)
            QObject::connect(&m_keepAwake.session(), &platform::LoginSession::wokeUp, &m_keepAwake,
                             std::move(afterWaking));
    }
    void start() override { m_keepAwake.start(); }

private:
    DesktopKeepAwake m_keepAwake;
};

} // namespace

std::unique_ptr<UpdateDriver> selfUpdates(AppUpdates &updates, Store &store)
{
    return std::make_unique<SelfUpdates>(updates, store);
}

std::unique_ptr<UpdateDriver> noUpdates()
{
    return std::make_unique<NoUpdates>();
}

std::unique_ptr<NotificationAccess> desktopNotificationAccess()
{
    return std::make_unique<DesktopNotificationAccess>();
}

std::unique_ptr<AwakeService> noKeepAwake()
{
    return std::make_unique<NoKeepAwake>();
}

std::unique_ptr<AwakeService> desktopKeepAwake(Store &store, std::function<void()> afterWaking)
{
    return std::make_unique<KeepAwakeService>(store, std::move(afterWaking));
}

} // namespace corvane
