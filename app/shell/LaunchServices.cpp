#include "shell/LaunchServices.h"

#include "shell/FirstRunOffers.h"

namespace corvane {

namespace {

class NoUpdates final : public UpdateDriver {
public:
    void start() override {}
    bool restarting() const override { return false; }
    void check() override {}
    std::optional<QString> readyVersion() const override { return std::nullopt; }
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
