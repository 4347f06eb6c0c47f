#pragma once

#include <QString>

#include <optional>

namespace corvane::platform {
class Defaults;
}

// How much of each turn a card's conversation page shows: "result", "steps" or "all". A card
// may have its own level ("cardDetail", one entry per agent); without one it follows the
// general setting ("visualDetail").
namespace corvane::CardDetail {

std::optional<QString> of(const platform::Defaults &defaults, const QString &agentID);
// Stores the card's own level; none removes it.
void set(platform::Defaults &defaults, const QString &agentID, const std::optional<QString> &level);
QString general(const platform::Defaults &defaults);

} // namespace corvane::CardDetail
