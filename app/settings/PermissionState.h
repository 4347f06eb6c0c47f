#pragma once

#include <QString>

#include <optional>

class QDBusConnection;

namespace corvane {

// What the desktop lets Corvane do. On Linux nothing is asked for: a
// permission is there when the service behind it is.
enum class Permission { notifications, microphone, dictation };
enum class PermissionState { granted, denied };

// The facts the states follow, gathered from the desktop.
struct PermissionFacts {
    bool notificationServer = false; // a notification server answers on the session bus, or it starts one
    bool audioInput = false; // the system has an audio input device
    bool speech = false; // dictation can hear the chosen dictation language

    static PermissionFacts probe();
    bool operator==(const PermissionFacts &) const = default;
};

// Whether `bus` has a notification server: one running, or one the bus starts on the first
// notice (listed among its activatable names).
bool notificationServerOn(const QDBusConnection &bus);

PermissionState permissionState(Permission permission, const PermissionFacts &facts);

// Whether the first-run permission sheet has anything to offer: a permission
// is missing and the desktop's settings program could change that.
bool permissionSheetHelps(const PermissionFacts &facts, bool hasSettingsProgram);

// The desktop's own settings program, when one is installed: run directly,
// never through a shell.
std::optional<QString> desktopSettingsProgram();

} // namespace corvane
