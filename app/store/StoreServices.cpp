/*
 * Assembles the real desktop services and builds the one Store that the application shares from
 * them. The first call to shared() creates it and later calls return the same object. The
 * application object must exist by then with its version set, because the version is read once, at
 * that moment.
 */
#include "store/Store.h"

#include "link/Engine.h"
#include "platform/Defaults.h"
#include "platform/DockBadge.h"
#include "platform/FolderChooser.h"
#include "platform/Keychain.h"
#include "platform/Notifications.h"
#include "store/QtDesktop.h"

#include <QCoreApplication>

namespace corvane {

StoreServices StoreServices::desktopDefaults()
{
    StoreServices services;
    services.defaults = &platform::Defaults::shared();
    services.secrets = std::make_shared<platform::Keychain>();
    services.notifications = std::make_shared<platform::DesktopNotifications>();
    services.badge = std::make_shared<platform::LauncherBadge>();
    services.folders = std::make_shared<platform::FileDialogChooser>();
    services.desktop = std::make_shared<QtDesktop>();
    services.engine = std::make_shared<Engine>();
    const QString version = QCoreApplication::applicationVersion();
    // An application without a version gets the same text as the struct's default.
    services.currentVersion = version.isEmpty() ? QStringLiteral("desarrollo") : version;
    return services;
}

Store &Store::shared()
{
    // Lives until the application ends; its teardown only releases what it holds.
    static Store *store = new Store(StoreServices::desktopDefaults(), QCoreApplication::instance());
    return *store;
}

} // namespace corvane
