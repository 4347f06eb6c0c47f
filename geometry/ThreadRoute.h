#pragma once

#include "Path.h"
#include "Point.h"
#include "Rect.h"

#include <optional>
#include <vector>

namespace boardkit {

// The route of a link between two related cards: an S-curve between cards that
// sit side by side, or a loop round the side of cards stacked one above the other.
struct ThreadRoute {
    // Closer than this on both axes, two cards get no link.
    static constexpr double minimumGap = 12;
    // A link meets a card this far below its top, or at half its height when shorter.
    static constexpr double portDepth = 80;
    // The drawn width of a link, as far as the crossing test is concerned.
    static constexpr double strokeWidth = 3;

    Point start; // where the link leaves the `from` card
    Point end; // where it reaches the `to` card
    Path path;

    // No route when the cards are too close; `others` (every other card) only
    // decides which side a loop takes.
    static std::optional<ThreadRoute> between(const Rect &from, const Rect &to, const std::vector<Rect> &others);

    // Whether the path, drawn `strokeWidth` wide with round ends and joins, covers
    // part of any frame: whether some frame lies closer to the path than half that width.
    static bool crosses(const Path &path, const std::vector<Rect> &frames);

    bool operator==(const ThreadRoute &) const = default;
};

} // namespace boardkit
