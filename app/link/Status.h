#pragma once

#include <QDateTime>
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

// The short time label of a status held since `since`: a running clock ("4:05", "1:02:05")
// while the agent starts or works, else how long ago ("ahora", "hace 3 min", "hace 2 d").
QString elapsed(Status status, const QDateTime &since, const QDateTime &now);

} // namespace corvane
