#pragma once

namespace corvane::runner {

// The runner's log is its standard output, a file the application opens for it and empties
// before a runner starts. Another application of the same user (on another session) starts its
// own runner on the same log: it must not empty the log of a runner that still writes it. So a
// runner holds a shared lock on its log for its life, and the application empties the log only
// under an exclusive one. Nothing is held when the output is no file.
void holdOutputLog();

} // namespace corvane::runner
