/*
 * Packs rows of terminal cells, unpacks them and checks that cells, marks and the wrapped flag
 * come back equal. Each shape fills a cleared row through the small `put` helpers, with contents
 * chosen to fall on the edges of the groups that packing works in. One scratch and one arena serve
 * all shapes in turn, so later rows are packed with what earlier ones have already used.
 */
#include "term/TermPackedRow.h"
#include "term/TermScreen.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace corvane::platform;

namespace {

TermCell cellOf(char32_t ch, TermColor fg = TermColor::standard(), uint16_t attrs = 0)
{
    TermCell cell;
    cell.ch = ch;
    cell.fg = fg;
    cell.attrs = attrs;
    return cell;
}

// `used` only grows here, so cells may be written in any order: putting column 33 into a row used
// up to 36 leaves it at 36. The column must exist already, as the index is not checked.
void put(TermRow &row, int col, const TermCell &cell)
{
    row.cells[size_t(col)] = cell;
    row.used = std::max(row.used, col + 1);
}

void putText(TermRow &row, int col, std::u32string_view text, TermColor fg = TermColor::standard())
{
    for (char32_t ch : text)
        put(row, col++, cellOf(ch, fg));
}

// The character sits in the first cell with width 2, and the second is an empty cell of width 0.
// Both must fit: in a row of 30, column 28 is the last possible start.
void putWide(TermRow &row, int col, char32_t ch)
{
    TermCell first = cellOf(ch);
    first.width = 2;
    TermCell second = cellOf(0);
    second.width = 0;
    put(row, col, first);
    put(row, col + 1, second);
}

const TermColor kRed = TermColor::indexed(1);
const TermColor kOrange = TermColor::rgb(255, 128, 0);

struct Shape {
    const char *name;
    int cols;
    // Gets a row already cleared to `cols` cells, and writes only those that matter to the shape.
    std::function<void(TermRow &)> fill;
};

// Rows cut where packing handles cells in groups: groups of four and eight cells from the
// second on, ASCII eight at a time up to the first character beyond it, repeats counted.
const Shape kShapes[] = {
    {"one cell", 10, [](TermRow &row) { putText(row, 0, U"x"); }},
    {"eight and nine cells", 20,
     [](TermRow &row) {
         putText(row, 0, U"abcdefgh");
         putText(row, 8, U"i", kRed);
     }},
    {"a look changing at the edges of groups", 40,
     [](TermRow &row) {
         putText(row, 0, U"0123456789abcdefghijklmnopqrstuvwxyz");
         // Counted from the second cell, groups of eight start at columns 1, 9, 17, 25 and 33, and
         // groups of four also at 5. The pairs lie on both sides of such an edge, and 33 opens a
         // group.
         for (int col : {4, 5, 8, 9, 16, 17, 33})
             put(row, col, cellOf(row.cells[size_t(col)].ch, kOrange));
     }},
    {"characters beyond ASCII at the edges of groups", 40,
     [](TermRow &row) { putText(row, 0, U"é234567éé0123456é89abcdefghijklmnopqrsñ"); }},
    {"repeats across groups, up to the end", 60,
     [](TermRow &row) {
         putText(row, 0, U"ab────────────────────c█████ñ─");
         // Columns 30 to 59, so the repeat ends with the row itself and no blank follows it.
         putText(row, 30, std::u32string(30, U'░'));
     }},
    {"ASCII right after a repeat", 30, [](TermRow &row) { putText(row, 0, U"───x───xxxxxxxxx──"); }},
    {"wide characters across groups", 30,
     [](TermRow &row) {
         putWide(row, 0, U'中');
         putText(row, 2, U"abcde");
         putWide(row, 7, U'文');
         putWide(row, 9, U'文');
         putText(row, 11, U"abcdefgh");
         // Takes the row's last two cells, after nine blanks in columns 19 to 27.
         putWide(row, 28, U'字');
     }},
    {"halves of wide characters side by side", 20,
     [](TermRow &row) {
         // Left after a wide character is overwritten in part: widths must come back as they
         // were, even where a cell has the width of the one before.
         for (int col : {3, 4, 12})
             put(row, col, TermCell{.ch = U'中', .width = 2});
         // Columns 5 and 6 put two second halves in a row, 9 and 10 have no first half before
         // them, and 13 completes a proper pair with 12.
         for (int col : {5, 6, 9, 10, 13})
             put(row, col, TermCell{.width = 0});
     }},
    {"every colour form, attributes of two bytes, a link and marks", 30,
     [](TermRow &row) {
         TermCell cell = cellOf(U'a', kOrange, TermAttr::Bold | TermAttr::Faint);
         cell.bg = TermColor::indexed(200);
         // A link number too large for one byte.
         cell.link = 300;
         for (int col = 0; col < 12; ++col)
             put(row, col, cell);
         // The flag on the cell goes together with marks stored for its column; columns 12 and 13
         // hold two marks and one, so each must return to its own cell.
         cell.attrs |= TermAttr::Combined;
         put(row, 12, cell);
         row.setMarks(12, U"\u0301\u0302");
         put(row, 13, cellOf(U'e', TermColor::standard(), TermAttr::Combined));
         row.setMarks(13, U"\u0301");
         // No character, only a background: the cell must not be taken for a blank one.
         TermCell background = cellOf(0);
         background.bg = TermColor::rgb(1, 2, 3);
         put(row, 20, background);
     }},
    {"trailing blanks written", 30,
     [](TermRow &row) {
         putText(row, 0, U"abc");
         // Set by hand well past the three letters, as if blanks had been written up to column 24.
         row.used = 25;
         row.wrapped = true;
     }},
    {"long runs and long repeats", 400,
     [](TermRow &row) {
         putText(row, 0, std::u32string(150, U'x'), kRed);
         putText(row, 150, std::u32string(200, U'─'));
         putText(row, 350, U"end");
     }},
    {"nothing written", 10, [](TermRow &row) { row.used = 10; }},
};

TEST(TermPackedRow, UnpackingGivesBackTheRow)
{
    TermPackedRow::Scratch scratch;
    TermPackedArena arena;
    for (const Shape &shape : kShapes) {
        TermRow row;
        row.clear(shape.cols, TermCell{});
        shape.fill(row);
        const TermPackedRow packed = TermPackedRow::pack(row, scratch, arena);
        // Starts out empty, so whatever it holds afterwards came from the packed row.
        TermRow back;
        packed.unpack(back);
        // Stops the test on a mismatch, because the loop below indexes both rows by the original's
        // size.
        ASSERT_EQ(back.cells.size(), row.cells.size()) << shape.name;
        for (size_t col = 0; col < row.cells.size(); ++col)
            ASSERT_TRUE(back.cells[col] == row.cells[col]) << shape.name << ", column " << col;
        EXPECT_EQ(back.marks, row.marks) << shape.name;
        EXPECT_EQ(back.wrapped, row.wrapped) << shape.name;
        // May come back smaller, since trailing blanks need not count as used, but never larger
        // than it was.
        EXPECT_LE(back.used, row.used) << shape.name;
    }
}

} // namespace
