/*
 * Checks where new windows and sheets are placed, with positions worked out by hand. The
 * rectangles wanted and returned are those of the content, without decorations, but both centring
 * and the limits of the screen count the decorations in.
 */
#include "ui/WindowPlacement.h"

#include <gtest/gtest.h>

using namespace corvane;

namespace {

TEST(WindowPlacement, ANewWindowOpensWhollyInsideTheScreensFreeArea)
{
    // A laptop's screen under a 32 pt top bar, and a desktop's decorations: 30 above, 1 around.
    const QRect area(0, 32, 1366, 736);
    // This leaves the content at most 1364 by 705, starting at (1, 62): 1366 less 1 and 1, and 736
    // less 30 and 1.
    const QMargins frame(1, 30, 1, 1);
    struct Case {
        const char *what;
        QSize wanted;
        std::optional<QRect> over;
        QRect placed;
    };
    // In the first row the height with decorations is 620 + 31 = 651. Half of the 85 left of 736,
    // rounded down, is 42, so the content's top is 32 + 42 + 30 = 104.
    const Case cases[] = {
        {"centred on the area", {860, 620}, std::nullopt, QRect(253, 104, 860, 620)},
        {"centred over the window in front", {400, 300}, QRect(100, 100, 600, 400), QRect(200, 164, 400, 300)},
        {"pushed back from the right and bottom edges",
         {860, 620},
         QRect(900, 500, 400, 300),
         QRect(505, 147, 860, 620)},
        {"pushed back from the left and top edges", {400, 300}, QRect(-200, 0, 100, 100), QRect(1, 62, 400, 300)},
        {"too tall: as tall as the area lets it", {860, 900}, std::nullopt, QRect(253, 62, 860, 705)},
        {"larger both ways: the whole area", {2000, 1200}, std::nullopt, QRect(1, 62, 1364, 705)},
    };
    for (const Case &c : cases) {
        const QRect placed = placeWindow(c.wanted, area, frame, c.over);
        EXPECT_EQ(placed, c.placed) << c.what;
        EXPECT_TRUE(area.contains(placed.marginsAdded(frame))) << c.what;
    }
}

// A sheet opens centred over its window, or over the part of it the sheet is about, kept inside
// the window where it fits and wholly inside the screen's free area.
TEST(WindowPlacement, ASheetOpensCentredOverItsWindowAndInsideIt)
{
    const QRect area(0, 32, 1366, 736);
    const QMargins frame(1, 30, 1, 1);
    const QRect window(100, 80, 1000, 640);
    struct Case {
        const char *what;
        QSize size;
        QRect over;
        QRect window;
        QRect placed;
    };
    // The third row centres at x 300 and would end at 1200, so it moves left to 199, where the
    // right decoration ends with the window at 1100. The last row centres at (-200, 564), and the
    // screen's limits bring it to (1, 467).
    const Case cases[] = {
        {"centred over the window", {400, 300}, window, window, QRect(400, 264, 400, 300)},
        {"centred over the page beside the sidebar",
         {400, 300},
         QRect(400, 140, 700, 580),
         window,
         QRect(550, 294, 400, 300)},
        {"wider than the page: kept inside the window",
         {900, 300},
         QRect(400, 140, 700, 580),
         window,
         QRect(199, 294, 900, 300)},
        {"a window partly off the screen: kept on the screen",
         {400, 300},
         QRect(-300, 500, 600, 400),
         QRect(-300, 500, 600, 400),
         QRect(1, 467, 400, 300)},
    };
    for (const Case &c : cases) {
        const QRect placed = placeSheet(c.size, frame, c.over, c.window, area);
        EXPECT_EQ(placed, c.placed) << c.what;
        EXPECT_TRUE(area.contains(placed.marginsAdded(frame))) << c.what;
    }
}

} // namespace
