#pragma once

#include "link/Agent.h"
#include "link/Routine.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace corvane {

// A routine that an agent's conversation page proposes; the routine editor starts from it.
struct RoutineOffer {
    QString agentID;
    QString name;
    QString prompt;
    QString projectID;
    Agent::Kind kind = Agent::Kind::claude;
    std::optional<QString> accountID;
    std::optional<QString> model;
    std::optional<QString> permissionMode;
    Routine::Schedule schedule;
    QString into;

    bool operator==(const RoutineOffer &) const = default;

    // Reads the page's message: "agent", "name", "prompt", "project" (texts), "kind" (an agent
    // kind) and "schedule" (a map with a text "kind") are required; the optional keys are
    // taken only when of the right type. A page never gets to skip the permission prompts:
    // "bypassPermissions" is dropped.
    static std::optional<RoutineOffer> read(const QJsonObject &message);
};

} // namespace corvane
