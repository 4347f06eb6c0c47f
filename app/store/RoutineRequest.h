#pragma once

#include "link/Routine.h"
#include "link/RoutineOffer.h"

#include <QString>
#include <QUuid>

#include <optional>

namespace corvane {

// Opens the routine editor: a new routine, or `routine` to edit, or one that a conversation
// page offers; optionally preset for an agent and with an order.
struct RoutineRequest {
    QUuid id = QUuid::createUuid();
    std::optional<Routine> routine{};
    std::optional<RoutineOffer> offer{};
    std::optional<QString> agentID{};
    std::optional<QString> prompt{};
};

} // namespace corvane
