#pragma once

#include "link/Account.h"
#include "link/Agent.h"

#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace corvane {

// What an agent's row in the tree says. Pure: the failure sentence of an agent
// in error is handed in by whoever knows it.
namespace AgentLine {

using Cause = std::function<QString(const Agent &)>;

// The line under the name: the step, else the first question, else why it
// failed, else its last words, else what it does while it works ("Pensando…").
std::optional<QString> preview(const Agent &agent, const Cause &cause);

// The state at the end of the first line.
struct State {
    enum class Kind { none, waits, fresh, label };
    Kind kind = Kind::none;
    QString text;
};
State state(const Agent &agent, bool unseen);

// How the first line's `room` is shared between the name and the role's capsule (0 for
// no role), 6 apart, given the widths they would like. The name keeps at least half the
// room, and never less than `nameFloor` (its first letters); the role takes what the name
// leaves, and goes when that is below `roleFloor`, the least it shows.
struct Widths {
    qreal name = 0;
    qreal role = 0;
};
Widths firstLine(qreal room, qreal nameWidth, qreal nameFloor, qreal roleWidth, qreal roleFloor);

// "Nombre · Estado · Cuenta".
QString tip(const Agent &agent, const QList<Account> &accounts);

inline const QString freshTip = QStringLiteral("Resultado nuevo: terminó mientras veías otra cosa");

} // namespace AgentLine

} // namespace corvane
