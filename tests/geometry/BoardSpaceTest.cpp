/*
 * Checks the conversion between stored card frames, whose coordinates are relative to the middle
 * of the board, and document frames, which count from the board's corner. The board is 60000 on a
 * side with its origin at 30000, 30000. A table of plain and damaged frames runs through
 * documentFrame, and one more test checks the reverse direction.
 */
#include "BoardSpace.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

#include <limits>

using boardkit::BoardSpace;
using boardkit::Rect;

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// Position and size are separate numbers because the inputs include values no sensible Rect would
// hold.
struct StoredFrame {
    const char *what;
    double x, y, w, h;
    Rect expected;
};

class DocumentFrame : public testing::TestWithParam<StoredFrame> {};

// The size has to be settled before the position, since the furthest allowed position depends on
// it: 60000 - 720 = 59280. Sizes that are not finite or are negative become 720 by 456, while
// small positive ones are raised to 80.
TEST_P(DocumentFrame, IsKeptOnTheBoard)
{
    const StoredFrame &c = GetParam();
    EXPECT_EQ(BoardSpace::documentFrame(c.x, c.y, c.w, c.h), c.expected) << c.what;
}

// Test names may hold just letters, digits and underscores, so the description goes through
// caseName. The descriptions must also stay distinct, because duplicate names are rejected.
INSTANTIATE_TEST_SUITE_P(Frames, DocumentFrame,
                         testing::Values(StoredFrame{"plain", 10, -20, 720, 456, {30010, 29980, 720, 456}},
                                         StoredFrame{"at the origin", 0, 0, 360, 80, {30000, 30000, 360, 80}},
                                         StoredFrame{
                                             "position not finite", nan, inf, 480, 320, {30000, 30000, 480, 320}},
                                         StoredFrame{"size not finite", 0, 0, nan, -inf, {30000, 30000, 720, 456}},
                                         StoredFrame{"negative size", 0, 0, -480, -1, {30000, 30000, 720, 456}},
                                         StoredFrame{"tiny size", 0, 0, 3, 0.5, {30000, 30000, 80, 80}},
                                         StoredFrame{"absurd size", 0, 0, 1e12, 1e300, {0, 0, 60000, 60000}},
                                         StoredFrame{"far off the board", 1e9, -1e9, 720, 456, {59280, 0, 720, 456}},
                                         StoredFrame{"past the edge", 29900, 0, 720, 456, {59280, 30000, 720, 456}}),
                         [](const auto &info) { return corvane::test::caseName(info.param.what); });

// Subtracts 30000 from both coordinates and leaves the size alone, undoing the plain case above:
// 30010 becomes 10 and 29980 becomes -20.
TEST(BoardSpace, StoredFrameIsTheDocumentFrameLessTheOrigin)
{
    EXPECT_EQ(BoardSpace::storedFrame({30010, 29980, 720, 456}), (Rect{10, -20, 720, 456}));
}

} // namespace
