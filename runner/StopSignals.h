#pragma once

namespace corvane::runner {

// Ends the runner through its event loop (QCoreApplication::quit) on SIGTERM, SIGINT and SIGHUP,
// so that the runner asked to stop, interrupted, or losing the terminal it was started from ends
// its programs as at a clean quit rather than leaving them running. Call once, after the
// application object exists.
void quitOnStopSignals();

} // namespace corvane::runner
