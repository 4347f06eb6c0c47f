#pragma once

namespace corvane::platform {

// Quits the application (QCoreApplication::quit) on SIGINT, SIGTERM and SIGHUP, so that
// interrupting it from a terminal runs the normal shutdown. Call once, after the
// application object exists.
void quitOnSignals();

} // namespace corvane::platform
