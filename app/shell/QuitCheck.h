#pragma once

#include <QString>

#include <optional>

namespace corvane {

struct Snapshot;

// What decides whether quitting asks first.
struct QuitFacts {
    bool restarting = false; // the updater is quitting to install
    bool runnerRunning = false; // this computer's runner process is up
    bool boardIsLocal = true; // the board shows this computer's runner
    int working = 0; // on the board: agents working
    int waiting = 0; // on the board: agents that need the user
};

// The first step of quitting: quit now, ask about `active` agents, or first
// read this computer's runner (a remote board does not show its agents).
struct QuitStep {
    enum class Kind { quit, ask, readLocal };
    Kind kind = Kind::quit;
    int active = 0;

    bool operator==(const QuitStep &) const = default;
};

QuitStep quitStep(const QuitFacts &facts);

// The agents of a runner's state that quitting would stop: starting, working or needing the user.
int activeAgents(const Snapshot &snapshot);

// The question before quitting: none when nothing would stop. An unreadable
// local state (no count) asks too, since its agents may be working.
struct QuitQuestion {
    QString message;
    QString detail;
};
std::optional<QuitQuestion> quitQuestion(std::optional<int> active);

} // namespace corvane
