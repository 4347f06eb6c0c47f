/*
 * Reads what the desktop offers and turns it into granted or denied. PermissionFacts::probe()
 * gathers the facts in one go from the session bus, the audio inputs and the stored dictation
 * language. permissionState() and permissionSheetHelps() judge just the facts they are handed, so
 * they can be called with made-up ones.
 */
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
    facts.notificationServer = notificationServerOn(QDBusConnection::sessionBus());
    facts.audioInput = platform::MicrophoneCapture::available();
    const QString language = Prefs::dictationLanguage().read(platform::Defaults::shared()).toString();
    facts.speech = deviceSpeechSupport()(dictationLocale(language));
    return facts;
}

bool notificationServerOn(const QDBusConnection &bus)
{
    // An unconnected bus has no interface to ask, and counts as having no server.
    QDBusConnectionInterface *names = bus.isConnected() ? bus.interface() : nullptr;
    if (!names)
        return false;
    const QString server = QStringLiteral("org.freedesktop.Notifications");
    if (names->isServiceRegistered(server).value())
        return true;
    // Asked when nobody owns the name at the moment. A failed reply counts as no server.
    const QDBusReply<QStringList> startable = names->activatableServiceNames();
    return startable.isValid() && startable.value().contains(server);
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
    // Reached just by a value outside the enum, which is then denied.
    return PermissionState::denied;
}

// Speech is left out on purpose of the test: with a server and an audio input present but speech
// false, dictation is denied and the result is still false.
bool permissionSheetHelps(const PermissionFacts &facts, bool hasSettingsProgram)
{
    const bool missing = permissionState(Permission::notifications, facts) == PermissionState::denied
        || permissionState(Permission::microphone, facts) == PermissionState::denied;
    return missing && hasSettingsProgram;
}

// The first name found wins, whatever desktop is running: with both gnome-control-center and
// systemsettings installed, the former is returned.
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
