#pragma once

#include "updates/UpdateEngine.h"

namespace corvane {

namespace platform {
class Defaults;
}

// The setting "Instalarlas solas": found updates download and install without asking.
inline const QString automaticUpdatesKey = QStringLiteral("updateAutomatic");
bool automaticUpdates(const platform::Defaults &defaults);

// The version this build was made as ("desarrollo" for a build with no version).
QString currentVersion();
// The build this program was made as: the name its release gave it, else the commit its sources
// were at, else "local" for sources outside git.
QString currentBuild();

// The feed and the public key this build was made with: the CMake cache variables
// CORVANE_UPDATE_FEED (an https address) and CORVANE_UPDATE_KEY (a PEM file of the Ed25519
// public key). A build without them has no updates. The channel is the setting "updateChannel".
UpdateSource builtInUpdateSource();

// The engine for this program as it runs: misplaced unless it runs from the user install.
std::unique_ptr<UpdateEngine> makeUpdateEngine(QObject *parent = nullptr);

} // namespace corvane
