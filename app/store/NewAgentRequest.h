#pragma once

#include "link/Agent.h"

#include <QString>
#include <QUuid>

#include <optional>

namespace corvane {

// Opens the new-agent sheet preset with a kind and, optionally, where and what.
struct NewAgentRequest {
    QUuid id = QUuid::createUuid();
    Agent::Kind kind = Agent::Kind::claude;
    std::optional<QString> projectID{};
    std::optional<QString> folder{};
    std::optional<QString> prompt{};
    std::optional<QString> name{};
};

} // namespace corvane
