#include "shell/LaunchServices.h"

#include "shell/FirstRunOffers.h"
#include "updates/UpdateSetup.h"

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
    // A launch looks for updates in the background; an install that cannot update itself does not.
    void start() override
    {
        if (!m_engine->misplaced())
            m_engine->check(false);
    }
    bool restarting() const override { return m_engine->phase().kind == UpdatePhase::Kind::restarting; }
    void check() override { m_engine->check(); }
    std::optional<QString> readyVersion() const override
    {
        if (m_engine->phase().kind != UpdatePhase::Kind::ready)
            return std::nullopt;
        return m_engine->phase().release->version;
    }

private:
    std::unique_ptr<UpdateEngine> m_engine = makeUpdateEngine();
};

class GrantedNotifications final : public NotificationAccess {
public:
    QCoro::Task<State> refresh() override { co_return State::granted; }
};

class NoKeepAwake final : public AwakeService {
public:
    void start() override {}
};

} // namespace

std::unique_ptr<UpdateDriver> selfUpdates()
{
    return std::make_unique<SelfUpdates>();
}

std::unique_ptr<UpdateDriver> noUpdates()
{
    return std::make_unique<NoUpdates>();
}

std::unique_ptr<NotificationAccess> desktopNotificationAccess()
{
    return std::make_unique<GrantedNotifications>();
}

std::unique_ptr<AwakeService> noKeepAwake()
{
    return std::make_unique<NoKeepAwake>();
}

} // namespace corvane
