#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace corvane {

class AppUpdates;
class NotificationAccess;
class Store;

// The update driver as the shell uses it.
class UpdateDriver {
public:
    virtual ~UpdateDriver() = default;

    virtual void start() = 0;
    // The updater is quitting the application to install.
    virtual bool restarting() const = 0;
    // A user-initiated check.
    virtual void check() = 0;
    // The version of a downloaded update ready to install.
    virtual std::optional<QString> readyVersion() const = 0;
};

// Keep-awake as the launch sequence starts it.
class AwakeService {
public:
    virtual ~AwakeService() = default;

    virtual void start() = 0;
};

// Notices may reach the user while the desktop's notification server answers on the session bus.
std::unique_ptr<NotificationAccess> desktopNotificationAccess();

// The self-update machinery of this build as the shell drives it (a build without a feed
// finds nothing); a check brings `store`'s sidebar forward, where the notice shows.
std::unique_ptr<UpdateDriver> selfUpdates(AppUpdates &updates, Store &store);

// The services above that are not built yet: no updates, nothing kept awake.
std::unique_ptr<UpdateDriver> noUpdates();
std::unique_ptr<AwakeService> noKeepAwake();
// Keep-awake and the agents' notices over the desktop's services, plugged into `store`;
// `afterWaking` runs each time the computer wakes from sleep.
std::unique_ptr<AwakeService> desktopKeepAwake(Store &store, std::function<void()> afterWaking = {});

} // namespace corvane
