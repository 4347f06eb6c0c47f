#include "settings/PermissionState.h"

#include "platform/AudioCapture.h"
#include "platform/Defaults.h"
#include "settings/DictationSupport.h"
#include "settings/Preferences.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QStandardPaths>

namespace corvane {

PermissionFacts PermissionFacts::probe()
{
    PermissionFacts facts;
    const QDBusConnection bus = QDBusConnection::sessionBus();
    facts.notificationServer = bus.isConnected() && bus.interface()
        && bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.Notifications")).value();
    facts.audioInput = platform::MicrophoneCapture::available();
    const QString language = Prefs::dictationLanguage().read(platform::Defaults::shared()).toString();
    facts.speech = deviceSpeechSupport()(dictationLocale(language));
    return facts;
}

PermissionState permissionState(Permission permission, const PermissionFacts &facts)
{
    switch (permission) {
    case Permission::notifications:
        return facts.notificationServer ? PermissionState::granted : PermissionState::denied;
    case Permission::microphone: return facts.audioInput ? PermissionState::granted : PermissionState::denied;
    // Dictation needs both: a microphone, and a language it can hear.
    case Permission::dictation:
        return facts.audioInput && facts.speech ? PermissionState::granted : PermissionState::denied;
    }
    return PermissionState::denied;
}

bool permissionSheetHelps(const PermissionFacts &facts, bool hasSettingsProgram)
{
    const bool missing = permissionState(Permission::notifications, facts) == PermissionState::denied
        || permissionState(Permission::microphone, facts) == PermissionState::denied;
    return missing && hasSettingsProgram;
}

std::optional<QString> desktopSettingsProgram()
{
    for (const char *name : {"gnome-control-center", "systemsettings", "xfce4-settings-manager", "mate-control-center",
                             "cinnamon-settings", "lxqt-config"}) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!path.isEmpty())
            return path;
    }
    return std::nullopt;
}

} // namespace corvane
