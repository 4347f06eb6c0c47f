#include "OverviewGrid.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace boardkit {

namespace {

// The largest tile within the bounds and proportions that is no larger than `raw`.
// Written with products rather than a ratio so that a negative height (an area
// too short for the rows) stays negative instead of flipping the comparison.
Size boundedTile(Size raw)
{
    double width = std::min(raw.width, OverviewGrid::maxTile.width);
    double height = std::min(raw.height, OverviewGrid::maxTile.height);
    if (width > OverviewGrid::maxRatio * height)
        width = OverviewGrid::maxRatio * height;
    else if (width < OverviewGrid::minRatio * height)
        height = width / OverviewGrid::minRatio;
    return {width, height};
}

bool acceptable(Size tile)
{
    return tile.width >= OverviewGrid::minTile.width && tile.height >= OverviewGrid::minTile.height;
}

// When no column count gives an acceptable tile: as many smallest tiles as fit
// across, in a 3:2 shape, never below the smallest tile.
OverviewGrid::Fit fallback(double width)
{
    constexpr double gap = OverviewGrid::gap;
    const int columns = std::max(1, static_cast<int>(std::floor((width + gap) / (OverviewGrid::minTile.width + gap))));
    const double tileWidth = std::max(OverviewGrid::minTile.width, std::floor((width - gap * (columns - 1)) / columns));
    const double tileHeight = std::max(OverviewGrid::minTile.height, std::floor(tileWidth / 1.5));
    return {columns, {tileWidth, tileHeight}};
}

} // namespace

OverviewGrid::Fit OverviewGrid::fit(const std::vector<int> &groups, Size area, double header)
{
    std::vector<int> filled;
    std::copy_if(groups.begin(), groups.end(), std::back_inserter(filled), [](int count) { return count > 0; });
    if (filled.empty() || area.width <= 0 || area.height <= 0)
        return {1, minTile};

    const double headerRoom = filled.size() == 1 ? 0 : static_cast<double>(filled.size()) * header;
    const int mostTiles = *std::max_element(filled.begin(), filled.end());

    int bestColumns = 0;
    Size bestTile;
    double bestArea = 0;
    for (int columns = 1; columns <= mostTiles; ++columns) {
        int rows = 0;
        for (int count : filled)
            rows += (count + columns - 1) / columns;
        const Size tile = boundedTile(
            {(area.width - gap * (columns - 1)) / columns, (area.height - headerRoom - gap * (rows - 1)) / rows});
        if (!acceptable(tile))
            continue;
        // Nearly equal areas keep the fewer columns.
        const double tileArea = tile.width * tile.height;
        if (bestColumns == 0 || tileArea > bestArea + 1) {
            bestColumns = columns;
            bestTile = tile;
            bestArea = tileArea;
        }
    }
    if (bestColumns == 0)
        return fallback(area.width);
    return {bestColumns, {std::floor(bestTile.width), std::floor(bestTile.height)}};
}

OverviewGrid::Fit OverviewGrid::fit(int count, Size area)
{
    return fit(std::vector<int>{count}, area, 0);
}

} // namespace boardkit
