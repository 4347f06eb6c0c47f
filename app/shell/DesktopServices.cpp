/*
 * Gathers the platform implementations, a fresh engine and the update settings into the one
 * StoreServices value that a Store works with.
 */
#include "shell/DesktopServices.h"

#include "link/Engine.h"
#include "platform/Defaults.h"
#include "platform/DockBadge.h"
#include "platform/FolderChooser.h"
#include "platform/Keychain.h"
#include "platform/Notifications.h"
#include "shell/QtDesktop.h"
#include "store/Store.h"
#include "updates/UpdateSetup.h"

namespace corvane {

StoreServices desktopServices(const UpdateSource &updates)
{
    StoreServices services;
    // A plain pointer to the shared instance, not owned like the others.
    services.defaults = &platform::Defaults::shared();
    services.secrets = std::make_shared<platform::Keychain>();
    services.notifications = std::make_shared<platform::DesktopNotifications>();
    services.badge = std::make_shared<platform::LauncherBadge>();
    services.folders = std::make_shared<platform::FileDialogChooser>();
    // CorvaneApp casts this back to QtDesktop to hand it the main window's undo stack.
    services.desktop = std::make_shared<QtDesktop>();
    services.engine = std::make_shared<Engine>();
    services.currentVersion = currentVersion();
    services.updateFeed = updates.offersUpdates();
    return services;
}

} // namespace corvane
