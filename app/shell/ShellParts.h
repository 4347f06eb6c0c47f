#pragma once

#include "shell/SheetFactories.h"
#include "store/NewAgentRequest.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QDialog;
class QWidget;

namespace corvane {

class Store;

// The views of other subsystems that the shell places: each factory builds the
// widget for its slot. `built()` gives the real views that exist and small
// placeholders for those not built yet, so every window and step runs.
struct ShellViews {
    using View = std::function<QWidget *(Store &, QWidget *parent)>;

    View sidebar;
    View canvas;
    View emptyBoard;
    View inbox;
    View activity;
    View sessions;
    View routines;
    View settings;

    SheetFactories sheets;

    static ShellViews built();
};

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

class NotificationAccess;
// Desktop notifications here need no permission: the access is always granted.
std::unique_ptr<NotificationAccess> desktopNotificationAccess();

// The services above that are not built yet: no updates, nothing kept awake.
std::unique_ptr<UpdateDriver> noUpdates();
std::unique_ptr<AwakeService> noKeepAwake();

// A new-agent request for a plain terminal.
NewAgentRequest terminalRequest();

// The maker's web site; help and release notes live under it.
QUrl makerSite(const QString &path = {});

// A plain-text report of the application, its connection and its agents, for support.
QString diagnosticsReport(const Store &store);

} // namespace corvane
