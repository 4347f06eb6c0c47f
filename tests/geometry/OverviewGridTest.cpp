#include "OverviewGrid.h"
#include "BoardKitPrinters.h"

#include <gtest/gtest.h>

using boardkit::OverviewGrid;
using boardkit::Size;
using Fit = OverviewGrid::Fit;

TEST(OverviewGrid, ChoosesTheColumnsWithTheLargestTiles)
{
    const struct {
        const char *name;
        std::vector<int> groups;
        Size area;
        double header;
        Fit fit;
    } cases[] = {
        {"no groups", {}, {1200, 800}, 0, {1, {248, 168}}},
        {"only empty groups", {0, 0}, {1200, 800}, 44, {1, {248, 168}}},
        {"no width", {5}, {0, 800}, 0, {1, {248, 168}}},
        {"negative height", {5}, {1200, -1}, 0, {1, {248, 168}}},
        {"one tile is bounded by the largest tile", {1}, {1200, 800}, 0, {1, {520, 340}}},
        // One column gives 520 × 188, narrowed to 376 × 188 by the ratio rule.
        {"four tiles", {4}, {1200, 800}, 0, {2, {520, 340}}},
        {"one section with tiles has no header room", {0, 5}, {1200, 800}, 44, {2, {512, 256}}},
        {"the same without the empty section", {5}, {1200, 800}, 44, {2, {512, 256}}},
        {"two sections pay a header each", {2, 2}, {1200, 800}, 100, {2, {520, 292}}},
        {"two sections without headers", {2, 2}, {1200, 800}, 0, {2, {520, 340}}},
        {"the tile is floored to whole points", {1}, {1000.5, 300.7}, 0, {1, {520, 300}}},
        // Three columns would give 322.7 × 163: no tile reaches the smallest.
        {"falls back when nothing fits", {10}, {1000, 700}, 0, {3, {322, 214}}},
        {"the fallback never goes below the smallest tile", {3, 3}, {200, 100}, 44, {1, {248, 168}}},
        // Rows that need more height than there is give a negative raw height; the
        // ratio rule must not turn that into a large tile.
        {"rows taller than the area", {3, 3}, {1200, 150}, 100, {4, {288, 192}}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(OverviewGrid::fit(c.groups, c.area, c.header), c.fit) << c.name;

    EXPECT_EQ(OverviewGrid::fit(4, {1200, 800}), (Fit{2, {520, 340}}));
}
