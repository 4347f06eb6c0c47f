/*
 * Matches an agent to its entry in the Claude catalogue.
 */
#include "link/Snapshot.h"

#include <algorithm>

namespace corvane {

std::optional<ClaudeModel> Snapshot::claudeModel(const Agent &agent) const
{
    const QList<ClaudeModel> &catalogue = ClaudeModel::catalogue(claudeModels);
    // The member pointer serves as the projection, so one search covers both fields; the first
    // match wins.
    const auto find = [&](auto member, const std::optional<QString> &wanted) -> std::optional<ClaudeModel> {
        if (!wanted)
            return std::nullopt;
        const auto it = std::ranges::find(catalogue, *wanted, member);
        return it == catalogue.end() ? std::nullopt : std::optional(*it);
    };
    if (auto byId = find(&ClaudeModel::id, agent.model))
        return byId;
    // Also reached when the agent has a model id that the catalogue lacks.
    return find(&ClaudeModel::displayName, agent.modelLabel);
}

} // namespace corvane
