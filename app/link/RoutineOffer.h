#pragma once

#include "link/Agent.h"
#include "link/Routine.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace corvane {

// A routine that an agent's conversation page proposes; the routine editor starts from it, and
// saving it clears that agent's suggestion.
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

    // The offer in a page's message, or none when a required part is missing or of the wrong type.
    // A page speaks only for its own agent: an offer naming any agent but `pageAgentID` is refused,
    // so no page can have another agent's suggestion cleared.
    static std::optional<RoutineOffer> fromMessage(const QJsonObject &message, const QString &pageAgentID);

    bool operator==(const RoutineOffer &) const = default;
};

} // namespace corvane
