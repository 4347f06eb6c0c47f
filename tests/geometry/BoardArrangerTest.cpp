/*
 * Pins the exact coordinates BoardArranger gives to cards in its different layouts, so a changed
 * gap, margin or ordering rule shows up as a wrong number. Small helpers build the cards, a layout
 * turns them into placements of id and frame, and the lists are compared in order as well as by
 * value. Later tests lean on rules fixed by earlier ones: a zone holds a shelf's arrangement
 * shifted by the zone's margins, and a shelf takes its card order from the threaded rule. The
 * spacing seen throughout is 24 between cards, 72 between lanes and 128 between project columns.
 */
#include "BoardArranger.h"
#include "BoardKitPrinters.h"
#include "CardSize.h"

#include <gtest/gtest.h>

using boardkit::BoardArranger;
using boardkit::BoardCard;
using boardkit::CardSize;
using boardkit::Point;
using boardkit::Rect;
using boardkit::Size;
using Lane = BoardCard::Lane;
using Placements = std::vector<BoardArranger::Placement>;

namespace {

// The values are matched by position, and two of them are plain false flags, so reordering
// BoardCard's fields could still compile while giving these cards the wrong meaning.
BoardCard card(std::string id, std::string project, Size size, Lane lane = Lane::working)
{
    return {std::move(id), std::move(project), false, lane, std::nullopt, size, false};
}

// Defaults to the stopped lane, where byStatus puts shells anyway; a test passes another lane to
// show that the lane is overridden.
BoardCard shell(std::string id, std::string project, Size size, Lane lane = Lane::stopped)
{
    BoardCard result = card(std::move(id), std::move(project), size, lane);
    result.isShell = true;
    return result;
}

// Marks a card whose own size must survive in the layouts that would otherwise snap it to a preset
// or, for a shell, to a 360 by 80 strip. Takes a copy, so the argument is left as it was.
BoardCard kept(BoardCard card)
{
    card.keepsSize = true;
    return card;
}

// The parent is given by id and need not exist among the cards; the threading cases use that to
// build orphans and cycles.
BoardCard child(std::string id, std::string parent)
{
    BoardCard result = card(std::move(id), "p", CardSize::normal);
    result.parent = std::move(parent);
    return result;
}

// Reduces cards to their order, which is what threading decides.
std::vector<std::string> ids(const std::vector<BoardCard> &cards)
{
    std::vector<std::string> result;
    for (const BoardCard &c : cards)
        result.push_back(c.id);
    return result;
}

} // namespace

// Empty input must give empty output rather than a division by zero columns or a stray margin.
// Where projects are listed, the list alone must not produce a placement.
TEST(BoardArranger, NothingToArrange)
{
    EXPECT_TRUE(BoardArranger::grid({}).empty());
    EXPECT_TRUE(BoardArranger::byStatus({}).empty());
    EXPECT_TRUE(BoardArranger::columns({}, {"a"}).empty());
    EXPECT_TRUE(BoardArranger::zones({}, {"a"}, {1000, 800}).empty());
    EXPECT_TRUE(BoardArranger::threaded({}).empty());
    const auto shelf = BoardArranger::shelf({});
    EXPECT_TRUE(shelf.frames.empty());
    EXPECT_EQ(shelf.size, (Size{0, 0}));
    EXPECT_TRUE(BoardArranger::skyline({}, 1000).empty());
    EXPECT_TRUE(BoardArranger::pack({}, {1000, 800}).empty());
}

// The column count is the square root of the card count rounded up: 5 cards give 3 columns, 4
// cards give 2.
TEST(BoardArranger, GridIsSquareAndRowsFollowTheirTallestCard)
{
    std::vector<BoardCard> five(5, card("", "p", CardSize::ficha));
    for (int i = 0; i < 5; ++i)
        five[i].id = std::to_string(i);
    // The second column starts at 480 + 24 = 504 and the second row at 320 + 24 = 344.
    EXPECT_EQ(BoardArranger::grid(five),
              (Placements{
                  {"0", {0, 0, 480, 320}},
                  {"1", {504, 0, 480, 320}},
                  {"2", {1008, 0, 480, 320}},
                  {"3", {0, 344, 480, 320}},
                  {"4", {504, 344, 480, 320}},
              }));

    // Every card keeps its size, shells and odd sizes included.
    EXPECT_EQ(BoardArranger::grid({card("a", "p", {500, 300}), card("b", "p", {720, 456}), shell("s", "p", {200, 50}),
                                   card("c", "p", {480, 320})}),
              (Placements{
                  {"a", {0, 0, 500, 300}},
                  {"b", {524, 0, 720, 456}},
                  {"s", {0, 480, 200, 50}},
                  {"c", {224, 480, 480, 320}},
              }));
}

// Lanes stand side by side in a fixed order, whatever the order of the input, and cards stack
// inside them with a gap of 24.
TEST(BoardArranger, ByStatusMakesOneColumnPerOccupiedLane)
{
    // The first lane is 480 wide, so the next starts at 480 + 72 = 552; w2 lies at 456 + 24 = 480.
    EXPECT_EQ(BoardArranger::byStatus({card("n", "p", CardSize::ficha, Lane::needsYou),
                                       card("w1", "p", CardSize::normal), card("w2", "p", CardSize::normal)}),
              (Placements{
                  {"n", {0, 0, 480, 320}},
                  {"w1", {552, 0, 720, 456}},
                  {"w2", {552, 480, 720, 456}},
              }));

    // Shells go to the stopped lane after its other cards, as terminal strips unless
    // kept; other cards keep their size; the empty working and done lanes take no room.
    EXPECT_EQ(BoardArranger::byStatus(
                  {shell("s1", "p", {500, 300}, Lane::working), card("x", "p", {480, 320}, Lane::stopped),
                   card("n", "p", {500, 300}, Lane::needsYou), kept(shell("s2", "p", {400, 200}, Lane::needsYou))}),
              (Placements{
                  {"n", {0, 0, 500, 300}},
                  {"x", {572, 0, 480, 320}},
                  {"s1", {572, 344, 360, 80}},
                  {"s2", {572, 448, 400, 200}},
              }));
}

// The project list, not the card order, decides the columns. In the first case A is 720 wide, so B
// starts at 720 + 128 = 848, and the shell as is placed below a although it comes first in the
// input.
TEST(BoardArranger, ColumnsFollowTheListedProjects)
{
    // Shells come last in their column; unlisted projects are left out; a listed
    // project without cards takes no room; a project listed twice is placed once.
    EXPECT_EQ(BoardArranger::columns({shell("as", "A", {500, 500}), card("a", "A", CardSize::normal),
                                      card("c", "C", CardSize::normal), card("b", "B", CardSize::ficha)},
                                     {"A", "X", "B", "A"}),
              (Placements{
                  {"a", {0, 0, 720, 456}},
                  {"as", {0, 480, 360, 80}},
                  {"b", {848, 0, 480, 320}},
              }));

    // Unkept cards snap to the nearest preset; the column is as wide as its widest card.
    EXPECT_EQ(BoardArranger::columns(
                  {card("a", "A", {600, 400}), kept(card("k", "A", {1000, 100})), kept(shell("ks", "B", {500, 90}))},
                  {"A", "B"}),
              (Placements{
                  {"a", {0, 0, 720, 456}},
                  {"k", {0, 480, 1000, 100}},
                  {"ks", {1128, 0, 500, 90}},
              }));
}

// Order matters here because the shelf fills its cells in this sequence. A card whose parent can't
// be reached from a root must still appear, or it would vanish from the board.
TEST(BoardArranger, ThreadedPutsEveryCardAfterItsParent)
{
    // The sizes play no part in threading, so roots are built with an empty size.
    const struct {
        const char *name;
        std::vector<BoardCard> cards;
        std::vector<std::string> order;
    } cases[] = {
        {"roots in input order, then each subtree",
         {child("D", "B"), card("C", "p", {}), child("B", "A"), card("A", "p", {})},
         {"C", "A", "B", "D"}},
        {"depth first", {card("A", "p", {}), child("B", "A"), child("C", "A"), child("D", "B")}, {"A", "B", "D", "C"}},
        {"a parent outside the cards makes a root", {child("B", "gone"), card("A", "p", {})}, {"B", "A"}},
        {"a cycle comes last in input order",
         {child("X", "Y"), card("R", "p", {}), child("Y", "X"), child("Z", "X"), child("S", "S")},
         {"R", "X", "Y", "Z", "S"}},
    };
    // The case name is streamed because the loop would otherwise report the same source position
    // for whichever case failed.
    for (const auto &c : cases)
        EXPECT_EQ(ids(BoardArranger::threaded(c.cards)), c.order) << c.name;
}

// Cards fill two columns row by row, and shells start a new block underneath, even when one came
// earlier in the input as s does here.
TEST(BoardArranger, ShelfPutsCardsInTwoColumnsAndShellsBelow)
{
    auto shelf = BoardArranger::shelf({card("a", "p", CardSize::normal), shell("s", "p", {300, 300}),
                                       card("b", "p", CardSize::normal), card("c", "p", CardSize::normal)});
    // The shell block starts below two rows of cards: 2 × (456 + 24) = 960.
    EXPECT_EQ(shelf.frames,
              (Placements{
                  {"a", {0, 0, 720, 456}},
                  {"b", {744, 0, 720, 456}},
                  {"c", {0, 480, 720, 456}},
                  {"s", {0, 960, 360, 80}},
              }));
    // The size is the outer bounds without a trailing gap: 744 + 720 = 1464 wide and 960 + 80 =
    // 1040 high.
    EXPECT_EQ(shelf.size, (Size{1464, 1040}));

    // Columns take their widest card and rows their tallest; children follow their parent.
    BoardCard wide = card("w", "p", CardSize::amplia);
    // The child is listed before its parent, so its place after n comes from threading and not
    // from input order.
    wide.parent = "n";
    shelf = BoardArranger::shelf({wide, card("f", "p", {500, 330}), card("n", "p", CardSize::normal)});
    // f snaps from 500 by 330 to 480 by 320. The first column is as wide as w, so n starts at 960
    // + 24 = 984; the first row is as high as n, so w starts at 456 + 24 = 480.
    EXPECT_EQ(shelf.frames,
              (Placements{
                  {"f", {0, 0, 480, 320}},
                  {"n", {984, 0, 720, 456}},
                  {"w", {0, 480, 960, 640}},
              }));
    // Width is 984 + 720 = 1704 and height is 480 + 640 = 1120.
    EXPECT_EQ(shelf.size, (Size{1704, 1120}));
}

// The wrap width is that of the card grid but at least two strips and a gap, 360 + 24 + 360 = 744.
// With a 960 wide card above, a third strip would end at 768 + 360 = 1128, so it moves to the next
// row.
TEST(BoardArranger, ShelfShellRowsWrap)
{
    const struct {
        const char *name;
        std::vector<BoardCard> cards;
        Placements frames;
        Size size;
    } cases[] = {
        {"one shell", {shell("s", "p", {})}, {{"s", {0, 0, 360, 80}}}, {360, 80}},
        {"room for two terminals side by side",
         {shell("s1", "p", {}), shell("s2", "p", {}), shell("s3", "p", {})},
         {{"s1", {0, 0, 360, 80}}, {"s2", {384, 0, 360, 80}}, {"s3", {0, 104, 360, 80}}},
         {744, 184}},
        {"a kept shell wider than the wrap widens the shelf",
         {kept(shell("k", "p", {900, 100})), shell("s", "p", {})},
         {{"k", {0, 0, 900, 100}}, {"s", {0, 124, 360, 80}}},
         {900, 204}},
        {"shells wrap at the grid's width",
         {card("a", "p", CardSize::amplia), shell("s1", "p", {}), shell("s2", "p", {}), shell("s3", "p", {})},
         {{"a", {0, 0, 960, 640}}, {"s1", {0, 664, 360, 80}}, {"s2", {384, 664, 360, 80}}, {"s3", {0, 768, 360, 80}}},
         {960, 848}},
    };
    // Frames and size are checked apart, since the size is what a caller needs to reserve room and
    // could be wrong while the frames are right.
    for (const auto &c : cases) {
        const auto shelf = BoardArranger::shelf(c.cards);
        EXPECT_EQ(shelf.frames, c.frames) << c.name;
        EXPECT_EQ(shelf.size, c.size) << c.name;
    }
}

// The box for p starts at the origin because the listed project without cards takes no room, and
// the card of an unlisted project is dropped. Frames are the shelf's own, moved by 40 across and
// 73 down: c goes from 480 to 553 and s from 960 to 1033.
TEST(BoardArranger, ZonesPlaceEachShelfInsideItsBox)
{
    EXPECT_EQ(BoardArranger::zones({card("a", "p", CardSize::normal), card("b", "p", CardSize::normal),
                                    card("c", "p", CardSize::normal), shell("s", "p", {}),
                                    card("x", "unlisted", CardSize::normal)},
                                   {"empty", "p"}, {1000, 800}),
              (Placements{
                  {"a", {40, 73, 720, 456}},
                  {"b", {784, 73, 720, 456}},
                  {"c", {40, 553, 720, 456}},
                  {"s", {40, 1033, 360, 80}},
              }));
}

// The same two boxes are arranged differently for a wide and a tall view.
TEST(BoardArranger, ZonesFollowTheViewsShape)
{
    // Each box is 480 + 128 wide and 320 + 157 high.
    const std::vector<BoardCard> cards{card("a", "A", CardSize::ficha), card("b", "B", CardSize::ficha)};
    // Side by side the boxes cover 1216 by 477 and fit at a scale of about 1.26; stacked, at about
    // 0.63. The second card is at 608 + 40 = 648.
    EXPECT_EQ(BoardArranger::zones(cards, {"A", "B"}, {2000, 600}),
              (Placements{{"a", {40, 73, 480, 320}}, {"b", {648, 73, 480, 320}}}));
    // Now stacking wins, about 0.99 against 0.49, and the second card is at 477 + 73 = 550.
    EXPECT_EQ(BoardArranger::zones(cards, {"A", "B"}, {600, 2000}),
              (Placements{{"a", {40, 73, 480, 320}}, {"b", {40, 550, 480, 320}}}));
}

// Boxes are placed in input order without gaps, and earlier boxes don't move. In the third case
// the 400 wide box spans a segment at height 50 and one at 0, so it rests at 50; at the left it
// would rest at 100.
TEST(BoardArranger, SkylineDropsEachBoxOntoTheLowestSpot)
{
    // In the tie case the strip right of 900 is lower but just 100 wide, so the fourth box can't
    // use it and falls back to the leftmost spot at height 100. In the slack case 400 + 600.4
    // overshoots the width by 0.4 and is still accepted.
    const struct {
        const char *name;
        double width;
        std::vector<Size> boxes;
        std::vector<Point> points;
    } cases[] = {
        {"no room beside", 1000, {{600, 100}, {600, 100}}, {{0, 0}, {0, 100}}},
        {"too wide goes on top at the left", 1000, {{600, 100}, {1200, 50}}, {{0, 0}, {0, 100}}},
        {"rests on the highest segment below it",
         1000,
         {{600, 100}, {300, 50}, {400, 30}},
         {{0, 0}, {600, 0}, {600, 50}}},
        {"ties go left", 1000, {{300, 100}, {300, 100}, {300, 100}, {300, 50}}, {{0, 0}, {300, 0}, {600, 0}, {0, 100}}},
        {"half a point of slack", 1000, {{400, 100}, {600.4, 20}}, {{0, 0}, {400, 0}}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(BoardArranger::skyline(c.boxes, c.width), c.points) << c.name;
}

// A fit is judged by how large the whole arrangement can be shown in the view, so both the width
// and the height can be the limit.
TEST(BoardArranger, PackChoosesTheWidthThatFitsTheViewBest)
{
    // Candidate widths for [300, 800] are 800 (stacked) and 1100 (side by side).
    const std::vector<Size> boxes{{300, 100}, {800, 100}};
    // Side by side covers 1100 by 100 and fits at scale 1; stacked covers 800 by 200 and would
    // need 0.5.
    EXPECT_EQ(BoardArranger::pack(boxes, {1100, 100}), (std::vector<Point>{{0, 0}, {300, 0}}));
    // Stacked fits at scale 1, while 1100 across in a view of 800 would need about 0.73.
    EXPECT_EQ(BoardArranger::pack(boxes, {800, 400}), (std::vector<Point>{{0, 0}, {0, 100}}));
    // Equal fits keep the narrower arrangement.
    EXPECT_EQ(BoardArranger::pack({{100, 100}, {100, 100}}, {1000, 1000}), (std::vector<Point>{{0, 0}, {0, 100}}));
}
