#pragma once

#include <QString>

namespace corvane::platform {

// Where things live on Linux.
struct Paths {
    // $XDG_STATE_HOME/corvane (default ~/.local/state/corvane): the runner's log lives here.
    static QString stateDirectory();
};

} // namespace corvane::platform
