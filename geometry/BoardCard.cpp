/*
 * Converts a raw integer to a status lane, rejecting numbers outside the enum's contiguous range.
 */
#include "BoardCard.h"

namespace boardkit {

std::optional<BoardCard::Lane> BoardCard::laneFromRaw(int rawValue)
{
    if (rawValue < static_cast<int>(Lane::needsYou) || rawValue > static_cast<int>(Lane::stopped))
        return std::nullopt;
    return static_cast<Lane>(rawValue);
}

} // namespace boardkit
