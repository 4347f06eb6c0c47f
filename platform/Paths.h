#pragma once

#include <QProcessEnvironment>
#include <QString>

namespace corvane::platform {

// Where things live on Linux.
struct Paths {
    // $XDG_STATE_HOME/corvane (default ~/.local/state/corvane): the runner's log lives here.
    static QString stateDirectory();
    // The local runner's output, emptied at each start.
    static QString runnerLog();
    // "corvane-runner" beside the application's own executable.
    static QString bundledRunner();
    // CORVANE_HOME in `environment`, else ~/.corvane: where the runner writes its token.
    static QString runnerHome(const QProcessEnvironment &environment);
    // `path` with the user's home shown as "~", for texts that name a place.
    static QString shown(const QString &path);
};

} // namespace corvane::platform
