#pragma once

#include <QString>

#include <chrono>
#include <memory>

namespace corvane {

namespace platform {
class Badge;
class Defaults;
class FolderChooser;
class SecretStore;
class UserNotifications;
} // namespace platform

class Desktop;
class Engine;

// Everything the Store reaches outside itself. The application passes the
// real desktop services (shell/DesktopServices.h); tests pass fakes.
struct StoreServices {
    platform::Defaults *defaults = nullptr;
    std::shared_ptr<platform::SecretStore> secrets;
    std::shared_ptr<platform::UserNotifications> notifications;
    std::shared_ptr<platform::Badge> badge;
    std::shared_ptr<platform::FolderChooser> folders;
    std::shared_ptr<Desktop> desktop;
    std::shared_ptr<Engine> engine;
    // The application's version and whether an update feed is configured (a
    // remote runner is only called behind when updates can be offered).
    QString currentVersion = QStringLiteral("desarrollo");
    bool updateFeed = false;
    // Pause before the event channel is opened again; shortened by tests.
    std::chrono::milliseconds reconnectDelay{1000};
    // A local runner that ends unasked is started again, up to three times in this span.
    std::chrono::milliseconds runnerRestartWindow{std::chrono::minutes(1)};
    // How long a remote runner's first answer may keep us waiting.
    std::chrono::milliseconds probeTimeout{std::chrono::seconds(5)};
    // A runner that could not be reached is tried again after this pause, doubled at each
    // further failure up to the longest one.
    std::chrono::milliseconds retryDelay{std::chrono::seconds(2)};
    std::chrono::milliseconds longestRetryDelay{std::chrono::seconds(30)};
};

} // namespace corvane
