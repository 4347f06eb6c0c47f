#pragma once

#include "link/Agent.h"

#include <QList>

namespace corvane {

// The same agents, those that need the user first, then failed ones, then running
// ones, then the rest; agents of equal urgency keep their order.
QList<Agent> byUrgency(QList<Agent> agents);

} // namespace corvane
