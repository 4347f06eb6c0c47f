#include "shell/DesktopServices.h"

#include "link/Engine.h"
#include "platform/Defaults.h"
#include "platform/DockBadge.h"
#include "platform/FolderChooser.h"
#include "platform/Keychain.h"
#include "platform/Notifications.h"
#include "shell/QtDesktop.h"
#include "store/Store.h"

#include <QCoreApplication>

namespace corvane {

StoreServices desktopServices()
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
    services.currentVersion = version.isEmpty() ? QStringLiteral("desarrollo") : version;
    return services;
}

} // namespace corvane
