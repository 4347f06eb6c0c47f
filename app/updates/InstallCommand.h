#pragma once

namespace corvane {

// `corvane --install`: copies the running program's folder (as unpacked from a release
// archive) into the user's install, makes it current and adds the desktop entry.
// Runs without a window; returns the process's exit code.
int installForUser(int argc, char **argv);

} // namespace corvane
