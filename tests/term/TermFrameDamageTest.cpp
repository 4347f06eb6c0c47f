/*
 * Checks which pixels a terminal frame moves and which it has drawn again. Each test feeds bytes
 * to a `Shown`, asks it for a frame and compares the plan with rectangles worked out from the cell
 * size and padding. What earlier frames drew is remembered in `damage`, so the order of calls
 * matters: the first frame draws everything, and later ones are measured against it.
 */
#include "term/TermFrameDamage.h"
#include "term/TermEngine.h"

#include <gtest/gtest.h>

using namespace corvane::platform;

namespace {

constexpr int kRows = 5;
constexpr int kCols = 10;
constexpr QSize kCell(8, 16);
constexpr int kPadding = 4;

QRect rowRect(int row)
{
    // Padding lies outside the row: row 2 starts at x 4, y 4 + 2 * 16 = 36 and is 80 by 16 pixels.
    return {kPadding, kPadding + row * kCell.height(), kCols * kCell.width(), kCell.height()};
}

// The grid's lines from the first row to the `rows`th.
QRect lines(int rows)
{
    return {kPadding, kPadding, kCols * kCell.width(), rows * kCell.height()};
}

// A screen shown at its bottom, with a frame's damage.
struct Shown {
    TermEngine engine{kRows, kCols};
    TermFrameDamage damage;
    // Empty stands for no cursor mark; tests set it directly, apart from the engine's own cursor.
    std::optional<TermFrameDamage::CursorMark> cursor;
    bool zoomed = false;

    void feed(QByteArrayView bytes) { engine.feed(bytes.data(), bytes.size()); }
    TermFrameDamage::View view() const
    {
        const TermScreen &screen = engine.screen();
        TermFrameDamage::View view;
        view.screen = &screen;
        // Line number of the first visible row: the oldest kept line plus the scrollback above the
        // screen, so the view follows new output.
        view.top = screen.firstLine() + screen.buffer().scrollbackLines();
        view.cell = kCell;
        view.padding = kPadding;
        // With padding on both sides this is 88 by 88 pixels, against 80 by 80 for the grid alone.
        // A full redraw therefore differs from one that covers every row.
        view.whole = QRect(0, 0, kCols * kCell.width() + 2 * kPadding, kRows * kCell.height() + 2 * kPadding);
        view.cursor = cursor;
        view.wholePixels = !zoomed;
        return view;
    }
    // The plan has to be made while the screen still holds its damage. Clearing it afterwards
    // leaves the next frame only what is fed in between, and `paintStarts` then follows as the
    // paint would.
    TermFrameDamage::Plan frame()
    {
        const TermFrameDamage::Plan plan = damage.frame(view());
        engine.screen().clearDamage();
        damage.paintStarts();
        return plan;
    }
};

} // namespace

TEST(TermFrameDamage, DrawsAgainOnlyRowsWhoseTextChangedAndMovesScrolledLines)
{
    struct Case {
        const char *name;
        const char *before;
        const char *after;
        bool zoomed;
        QRect moved;
        int dy;
        QRegion region;
    };
    const char *full = "1\r\n2\r\n3\r\n4\r\n5";
    // `before` is on the screen when the first frame draws, and the expectations describe the
    // frame after `after`. With five full rows, one more line moves the grid by -16 and leaves
    // only row 4, at y 68, to draw. Five more lines leave no old line on the screen, so nothing
    // moves and the padding is drawn too.
    const Case cases[] = {
        {"nothing written", "a\r\nb", "", false, {}, 0, {}},
        {"a row written", "", "\x1b[3;1Hxyz", false, {}, 0, rowRect(2)},
        {"a row written again as it was", "\x1b[3;1Hxyz", "\x1b[3;1Hxyz", false, {}, 0, {}},
        {"two rows", "", "\x1b[2;1Hx\x1b[5;9Hy", false, {}, 0, QRegion(rowRect(1)) + rowRect(4)},
        {"a line scrolls in", full, "\r\n6", false, lines(kRows), -kCell.height(), rowRect(4)},
        {"a line scrolls in, zoomed", full, "\r\n6", true, {}, 0, lines(kRows)},
        {"two lines scroll in", full, "\r\n6\r\n7", false, lines(kRows), -2 * kCell.height(),
         QRegion(rowRect(3)) + rowRect(4)},
        // The blank row under the newest line is already drawn: it stays out of the move.
        {"a blank row stays", "1\r\n2\r\n3\r\n4\r\n", "\n", false, lines(kRows - 1), -kCell.height(), rowRect(3)},
        {"the screen in reverse",
         "a",
         "\x1b[?5h",
         false,
         {},
         0,
         QRect(0, 0, kCols * kCell.width() + 2 * kPadding, kRows * kCell.height() + 2 * kPadding)},
        {"a whole screen of new lines",
         full,
         "\r\n6\r\n7\r\n8\r\n9\r\n10",
         false,
         {},
         0,
         QRect(0, 0, kCols * kCell.width() + 2 * kPadding, kRows * kCell.height() + 2 * kPadding)},
    };
    for (const Case &c : cases) {
        // A new screen for each case, as the damage would otherwise remember rows drawn for the
        // case before.
        Shown shown;
        shown.zoomed = c.zoomed;
        shown.feed(c.before);
        EXPECT_EQ(shown.frame().region, QRegion(shown.view().whole)) << c.name << ": the first frame draws all";
        shown.feed(c.after);
        const TermFrameDamage::Plan plan = shown.frame();
        EXPECT_EQ(plan.moved, c.moved) << c.name;
        EXPECT_EQ(plan.dy, c.dy) << c.name;
        EXPECT_EQ(plan.region, c.region) << c.name;
    }
}

TEST(TermFrameDamage, TheCursorsOldAndNewCellsAreDrawnAgain)
{
    using Mark = TermFrameDamage::CursorMark;
    // Two cells wide, as over a wide character, and never past the grid.
    const auto cells = [](int row, int col) {
        // The intersection clips at the grid's right edge: column 9 starts at x 76, so of 16
        // pixels only the 8 up to x 84 remain.
        return QRect(kPadding + col * kCell.width(), kPadding + row * kCell.height(), 2 * kCell.width(), kCell.height())
            & rowRect(row);
    };
    Shown shown;
    shown.cursor = Mark{1, 2};
    shown.frame();
    // No text is fed in this test, so the regions below come from the cursor alone: first both
    // places, then nothing while it stays, then only the old place once it is gone.
    shown.cursor = Mark{3, kCols - 1};
    EXPECT_EQ(shown.frame().region, QRegion(cells(1, 2)) + cells(3, kCols - 1));
    EXPECT_EQ(shown.damage.cursor(), shown.cursor);
    EXPECT_TRUE(shown.frame().region.isEmpty());
    shown.cursor.reset();
    EXPECT_EQ(shown.frame().region, QRegion(cells(3, kCols - 1)));

    shown.damage.invalidate();
    EXPECT_EQ(shown.frame().region, QRegion(shown.view().whole));
}

TEST(TermFrameDamage, RowsAPaintDrewAheadOfItsFrameAreNotMovedAgain)
{
    Shown shown;
    shown.feed("1\r\n2\r\n3\r\n4\r\n5");
    shown.frame();
    // A line scrolls in before the paint the frame asked for, which draws it already.
    shown.feed("\r\n6");
    // Reports all five rows as drawn from the view after the scroll. The next frame must go by
    // this, although the screen's own damage has not been cleared yet.
    shown.damage.painted(shown.view(), std::vector(kRows, TermFrameDamage::Drawn::whole));
    const TermFrameDamage::Plan plan = shown.frame();
    EXPECT_TRUE(plan.moved.isEmpty());
    EXPECT_TRUE(plan.region.isEmpty());

    // Drawn in part, a row matches no line: once its line moved up a row, it is drawn there
    // again whole, with the new line under it.
    shown.feed("\r\n7");
    std::vector rows(kRows, TermFrameDamage::Drawn::nothing);
    rows[2] = TermFrameDamage::Drawn::part;
    shown.damage.painted(shown.view(), rows);
    EXPECT_EQ(shown.frame().region, QRegion(rowRect(1)) + rowRect(4));
}
