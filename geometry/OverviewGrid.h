#pragma once

#include "Size.h"

#include <vector>

namespace boardkit {

// The overview page's tile grid: one column count for all sections and one
// tile size, as large as the area allows within fixed bounds and proportions.
struct OverviewGrid {
    static constexpr double gap = 16;
    static constexpr Size minTile{248, 168};
    static constexpr Size maxTile{520, 340};
    // Width over height of a tile.
    static constexpr double minRatio = 1.2;
    static constexpr double maxRatio = 2;

    struct Fit {
        int columns = 1;
        Size tile; // whole points

        bool operator==(const Fit &) const = default;
    };

    // `groups` holds how many tiles each section has, in display order; every
    // section starts a new row and, when two or more have tiles, shows a header.
    static Fit fit(const std::vector<int> &groups, Size area, double header);
    static Fit fit(int count, Size area);
};

} // namespace boardkit
