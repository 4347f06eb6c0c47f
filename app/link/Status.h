#pragma once

#include <QString>

#include <string_view>

namespace corvane {

// An agent's status as the runner reports it. Unknown wire strings read as `unknown`,
// so a newer runner never breaks the board.
enum class Status { starting, working, ready, error, exited, stopped, running, unknown, needsYou };

Status statusFromWire(std::string_view wire);

// True while the agent's process is alive.
bool isLive(Status status);
QString label(Status status);

} // namespace corvane
