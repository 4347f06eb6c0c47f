#pragma once

#include "Size.h"

#include <optional>
#include <string>

namespace boardkit {

// One card as the arranger sees it.
struct BoardCard {
    // The status lane of an agent, in the order the status arrangement shows them.
    enum class Lane { needsYou = 0, working = 1, done = 2, stopped = 3 };

    std::string id; // the agent's id, also the card's key on the board
    std::string project; // the id of the agent's project
    bool isShell = false; // a plain shell
    Lane lane = Lane::working;
    std::optional<std::string> parent; // the agent that started this one
    Size size;
    bool keepsSize = false; // arrange with `size` unchanged instead of choosing one

    // 0 to 3 give a lane; any other value gives none.
    static std::optional<Lane> laneFromRaw(int rawValue);

    bool operator==(const BoardCard &) const = default;
};

} // namespace boardkit
