#include "term/TermEngine.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

using namespace corvane::platform;

namespace {

struct Fed {
    TermEngine engine;
    Fed(int rows, int cols) : engine(rows, cols) {}
    void feed(QByteArrayView bytes) { engine.feed(bytes.data(), bytes.size()); }
    const TermScreen &screen() const { return engine.screen(); }
    std::vector<int> damaged() const
    {
        std::vector<int> rows;
        for (int r = 0; r < screen().rows(); ++r)
            if (screen().rowDamaged(r))
                rows.push_back(r);
        return rows;
    }
};

} // namespace

TEST(TermScreen, DamageNamesTheRowsThatChanged)
{
    struct Case {
        const char *setup;
        const char *input;
        std::vector<int> rows;
    };
    const std::vector<int> all{0, 1, 2, 3, 4};
    const Case cases[] = {
        {"", "", {}},
        {"", "\x1b[3;4Hx", {2}},
        {"", "\x1b[2;1Habc\r\n\x1b[1Bd", {1, 3}},
        {"", "\x1b[4;1H\x1b[K", {3}}, // erasing an empty row still counts
        {"", "\x1b[2;1H\x1b[J", {1, 2, 3, 4}},
        // Lines that scroll up towards the scroll-back keep their numbers and their damage.
        {"", "\x1b[5;1H\n", {4}},
        {"", "\x1b[3;1Hx\x1b[5;1H\n\n", {0, 3, 4}},
        {"", "\x1b[5;1H\x1b[3S", {2, 3, 4}},
        {"", "\x1b[5;1H\n\n\n\n\n\n", all},
        // Under a region at the top, rows that stay show lines of other numbers.
        {"", "\x1b[1;3r\x1b[3;1H\n", {2, 3, 4}},
        {"", "\x1b[2;4r\x1b[4;1H\n", {1, 2, 3}}, // only the region's rows move
        {"\x1b[?1049h", "\x1b[5;1H\n", all}, // the alternate screen keeps no scroll-back
        {"", "\x1b[3;1H\x1b[L", {2, 3, 4}},
        {"ab\x1b[5;1Hcd", "\x1b[1;1H\x1b[P", {0}}, // delete character moves cells of one row
        {"", "\x1b[?1049h", all},
        {"\x1b[?1049h", "\x1b[?1049l", all},
        {"",
         "\x1b"
         "c",
         all},
        {"", "\x1b[3;3H\x1b[A\x1b[10C\x1b[H", {}}, // cursor moves alone are not damage
        {"", "\x1b[31m\x1b[0m", {}},
    };
    for (const auto &c : cases) {
        Fed t(5, 20);
        t.feed(c.setup);
        t.engine.screen().clearDamage();
        t.feed(c.input);
        EXPECT_EQ(t.damaged(), c.rows) << c.input;
        EXPECT_EQ(t.screen().hasDamage(), !c.rows.empty()) << c.input;
    }
}

TEST(TermScreen, DamageIsWholeAfterResizeAndStaysInRange)
{
    Fed t(5, 20);
    EXPECT_TRUE(t.screen().hasDamage()); // a new screen has never been shown
    t.engine.screen().clearDamage();
    EXPECT_FALSE(t.screen().hasDamage());
    t.engine.resize(8, 10);
    EXPECT_EQ(t.damaged(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_FALSE(t.screen().rowDamaged(8));
    EXPECT_FALSE(t.screen().rowDamaged(-1));
    t.engine.screen().clearDamage();
    t.engine.resize(3, 10);
    t.feed("x");
    EXPECT_EQ(t.damaged(), (std::vector<int>{0, 1, 2}));
}

namespace {

struct Screen : Fed {
    Screen(int rows = 4, int cols = 10) : Fed(rows, cols) {}
    void feed(std::initializer_list<QByteArrayView> chunks)
    {
        for (auto chunk : chunks)
            Fed::feed(chunk);
    }
    QString row(int r) const
    {
        return QString::fromStdU16String(screen().lineText(screen().buffer().scrollbackLines() + r));
    }
    const TermCell &cell(int r, int c) const { return screen().buffer().row(r).cells[size_t(c)]; }
};

} // namespace

TEST(TermScanner, SequencesLibvtermCannotHoldNeverReachIt)
{
    struct Case {
        std::vector<QByteArray> chunks;
        QString row0;
        TermColor fg; // of the cell holding "x"
    };
    // NUL bytes included.
    auto bytes = [](const auto &literal) { return QByteArray(literal, sizeof(literal) - 1); };
    const QByteArray many = "\x1b[0" + QByteArray(20, ';') + "m";
    const Case cases[] = {
        // More parameters than libvterm holds: the sequence is dropped, the pen stays red.
        {{"\x1b[31m" + many + "x"}, "x", TermColor::indexed(1)},
        {{"\x1b[31m\x1b[71;;;;;;;;;;", ";;;;;;;;;;;;m", "x"}, "x", TermColor::indexed(1)},
        {{"\x1b[31m\x1b[?1" + QByteArray(30, ';') + "hx"}, "x", TermColor::indexed(1)},
        // Sixteen are fine.
        {{"\x1b[0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;32mx"}, "x", TermColor::indexed(2)},
        // A sequence too long to be real is dropped whole, even across writes.
        {{"\x1b[31m\x1b[" + QByteArray(300, '1') + "mx"}, "x", TermColor::indexed(1)},
        {{"\x1b[31m\x1b[" + QByteArray(200, '1'), QByteArray(200, '2'), "mx"}, "x", TermColor::indexed(1)},
        // NUL and DEL anywhere do nothing, also between ESC and what follows it.
        {{"\x1bP1$r\x1b", bytes("\0\\"), "x"}, "x", TermColor::standard()},
        {{bytes("\x1bP1$r\x1b\0\\x")}, "x", TermColor::standard()},
        {{bytes("\x1b]0;t\x1b\0\x7f\\x")}, "x", TermColor::standard()},
        {{bytes("\x1b\0[32mx")}, "x", TermColor::indexed(2)},
        // An escape with many intermediates is no control sequence, even across writes.
        {{"\x1b[31m\x1b" + QByteArray(40, '.'), QByteArray(40, '.') + "[0;;;;;;;;;;;;;;;;;;;;m\r\x1b[Kx"},
         "x",
         TermColor::indexed(1)},
        // An escape cut short by another leaves nothing waiting.
        {{"\x1b\x1b[31m\x1b[0;;;;;;;;;;;;;;;;;;;;m", "x"}, "x", TermColor::indexed(1)},
        {{"\x1b(\x1b[31m" + many, "x"}, "x", TermColor::indexed(1)},
        // A control inside a sequence runs first; the sequence still counts.
        {{"a\x1b[3\r2mx"}, "x", TermColor::indexed(2)},
        {{"\x1b[31m\x1b[0\n" + QByteArray(20, ';') + "m\rx"}, "", TermColor::indexed(1)},
    };
    for (const auto &c : cases) {
        Screen t(4, 40);
        for (const auto &chunk : c.chunks)
            t.Fed::feed(chunk);
        const int row = c.row0.isEmpty() ? 1 : 0;
        EXPECT_EQ(t.row(row), "x") << c.chunks.front().toPercentEncoding().toStdString();
        EXPECT_EQ(t.cell(row, 0).fg, c.fg) << c.chunks.front().toPercentEncoding().toStdString();
    }
}

TEST(TermScanner, RepeatsAreBoundedByTheRowAndNeedACharacter)
{
    Screen t(3, 20);
    t.feed({"ab\x1b[2000000000b", "\x1b[99999999999999999999bz"});
    EXPECT_EQ(t.row(0), "abbbbbbbbbbbbbbbbbbb");
    EXPECT_EQ(t.row(1), "z");

    // With nothing to repeat, libvterm would repeat nothing forever.
    for (const char *input : {"\x1b[5bx", "\xcd\x80\x1b[3bx",
                              "ab\x1b"
                              "c\x1b[5bx"}) {
        Screen fresh(3, 20);
        fresh.Fed::feed(input);
        EXPECT_EQ(fresh.row(0), "x") << input;
    }
    Screen slow(3, 20);
    slow.engine.setFastText(false);
    slow.feed({"ab\x1b[3b"});
    EXPECT_EQ(slow.row(0), "abbbb");

    // libvterm starts a control sequence at "[" even after intermediates: such an escape is
    // dropped, or the text after it would reach libvterm as a repeat of nothing.
    for (bool fast : {true, false}) {
        Screen fresh(3, 20);
        fresh.engine.setFastText(fast);
        fresh.Fed::feed("\x1b [b\x1b#]x");
        EXPECT_EQ(fresh.row(0), "bx");
    }
    // Nor does a byte that cannot end an escape leave libvterm inside one, to read the text
    // after it as a control sequence.
    for (bool fast : {true, false}) {
        Screen fresh(3, 20);
        fresh.engine.setFastText(fast);
        fresh.Fed::feed("\x1b(\xd8[5bx");
        EXPECT_EQ(fresh.row(0), "[5bx");
    }
}

TEST(TermScreen, RenderingMatchesXterm)
{
    struct Case {
        std::vector<QByteArray> chunks;
        QString row0;
        TermPos cursor;
    };
    const Case cases[] = {
        // A UTF-8 character cut between two writes.
        {{"ab\xe4",
          "\xb8\xad"
          "c"},
         "ab中c",
         {0, 5}},
        {{"\xf0\x9f", "\x98", "\x80!"}, "😀!", {0, 3}},
        // CSI s / CSI u save and restore the cursor while left and right margins are off.
        {{"abc\x1b[sX\x1b[3;5HY\x1b[uZ"}, "abcZ", {0, 4}},
        {{"abc\x1b[s", "\x1b[2;2H\x1b[u", "Z"}, "abcZ", {0, 4}},
        // A wide character over the halves of two others leaves no orphaned half.
        {{"中文\r\x1b[C字x"}, " 字x", {0, 4}},
        {{"中文\r\x1b[P"}, " 文", {0, 0}},
        {{"中文\r\x1b[C\x1b[@"}, "   文", {0, 1}},
        // A combining mark with nothing before it.
        {{"\xcd\x80"
          "x"},
         "x",
         {0, 1}},
        // APC, PM and SOS strings are swallowed, even when cut by writes.
        {{"a\x1b_Gi=31;AAAA\x1b\\b"}, "ab", {0, 2}},
        {{"a\x1b^pm\x1b\\b\x1bXsos\x1b\\c"}, "abc", {0, 3}},
        {{"a\x1b_Gi", "=31;AA\x1b", "\\b"}, "ab", {0, 2}},
        // Erasing at the pending wrap ends it.
        {{"0123456789\x1b[KY"}, "012345678Y", {0, 9}},
        {{"0123456789\x1b[XY"}, "012345678Y", {0, 9}},
        {{"0123456789", "\x1b[1KY"}, "         Y", {0, 9}},
        {{"01234567中\x1b[KY"}, "01234567Y", {0, 9}},
        // Text after a wide character that ends the line wraps.
        {{"01234567中", "ab"}, "01234567中", {1, 2}},
        {{"01234567中\x1b[2J", "ab"}, "", {1, 2}}, // an erase does not end the wait to wrap
        // A combining mark joins the letter on the last column after ASCII was designated
        // again, as programs do at every reset of their attributes.
        {{"\x1b(B01234567\xe2\x80\xa6"
          "e\xcc\x81"},
         "01234567…e\u0301",
         {0, 9}},
        {{"\x1b(B\x1b"
          "801234567\xe2\x80\xa6"
          "e\xcc\x81"},
         "01234567…e\u0301",
         {0, 9}},
    };
    for (const auto &c : cases) {
        Screen t(4, 10);
        for (const auto &chunk : c.chunks)
            t.Fed::feed(chunk);
        const auto name = c.chunks.front().toPercentEncoding().toStdString();
        EXPECT_EQ(t.row(0), c.row0) << name;
        EXPECT_EQ(t.screen().cursor(), c.cursor) << name;
    }
}

// Inserted and deleted lines move the part of each row between the left and right margins and
// leave the columns outside them where they are; a scroll region bounds the rows as well.
TEST(TermScreen, InsertAndDeleteLinesMoveOnlyTheCellsInsideTheMargins)
{
    const QByteArray rows = "AAAAAAAAAA\r\nBBBBBBBBBB\r\nCCCCCCCCCC\r\nDDDDDDDDDD\r\nEEEEEEEEEE";
    // Columns 3 to 6 are the margins; the cursor goes to row 2, column 4.
    const QByteArray margins = "\x1b[?69h\x1b[3;6s\x1b[2;4H";
    struct Case {
        const char *name;
        QByteArray input;
        const char *screen; // rows joined by "|"
    };
    const Case cases[] = {
        {"insert", margins + "\x1b[L", "AAAAAAAAAA|BB    BBBB|CCBBBBCCCC|DDCCCCDDDD|EEDDDDEEEE"},
        {"insert two", margins + "\x1b[2L", "AAAAAAAAAA|BB    BBBB|CC    CCCC|DDBBBBDDDD|EECCCCEEEE"},
        {"delete", margins + "\x1b[M", "AAAAAAAAAA|BBCCCCBBBB|CCDDDDCCCC|DDEEEEDDDD|EE    EEEE"},
        {"insert in a region", "\x1b[2;4r" + margins + "\x1b[L",
         "AAAAAAAAAA|BB    BBBB|CCBBBBCCCC|DDCCCCDDDD|EEEEEEEEEE"},
        {"delete in a region", "\x1b[2;4r" + margins + "\x1b[M",
         "AAAAAAAAAA|BBCCCCBBBB|CCDDDDCCCC|DD    DDDD|EEEEEEEEEE"},
    };
    for (const auto &c : cases) {
        Screen t(5, 10);
        t.feed({rows, c.input});
        QStringList screen;
        for (int r = 0; r < 5; ++r)
            screen << t.row(r);
        EXPECT_EQ(screen.join(u'|').toStdString(), c.screen) << c.name;
    }
}

TEST(TermScreen, RenditionKeepsFaintConcealedAndEveryColourForm)
{
    struct Case {
        const char *input;
        uint16_t attrs;
        TermColor fg;
        TermColor bg;
    };
    const TermColor none = TermColor::standard();
    const Case cases[] = {
        {"\x1b[2mx", TermAttr::Faint, none, none},
        {"\x1b[8mx", TermAttr::Concealed, none, none},
        {"\x1b[1;2;8mx", TermAttr::Bold | TermAttr::Faint | TermAttr::Concealed, none, none},
        {"\x1b[1;2m\x1b[22mx", 0, none, none},
        {"\x1b[2;8m\x1b[28mx", TermAttr::Faint, none, none},
        {"\x1b[2;8m\x1b[mx", 0, none, none},
        {"\x1b[2;8m\x1b[0;4mx", TermAttr::Underline, none, none},
        {"\x1b[2;8m\x1b"
         "cx",
         0, none, none},
        // Colour fields are not renditions.
        {"\x1b[38;5;2;48;5;8mx", 0, TermColor::indexed(2), TermColor::indexed(8)},
        {"\x1b[38;2;2;8;2mx", 0, TermColor::rgb(2, 8, 2), none},
        // Colon forms, with and without the colour-space field.
        {"\x1b[38:2::255:128:0mx", 0, TermColor::rgb(255, 128, 0), none},
        {"\x1b[38:2:255:128:0mx", 0, TermColor::rgb(255, 128, 0), none},
        {"\x1b[2;48:2:1:10:20:30;38:5:9mx", TermAttr::Faint, TermColor::indexed(9), TermColor::rgb(10, 20, 30)},
    };
    for (const auto &c : cases) {
        Screen t;
        t.Fed::feed(c.input);
        EXPECT_EQ(t.cell(0, 0).ch, U'x') << c.input;
        EXPECT_EQ(t.cell(0, 0).attrs, c.attrs) << c.input;
        EXPECT_EQ(t.cell(0, 0).fg, c.fg) << c.input;
        EXPECT_EQ(t.cell(0, 0).bg, c.bg) << c.input;
    }
}

TEST(TermScreen, ReverseScreenAndErasingTheScrollback)
{
    Screen t(2, 10);
    t.feed({"1\r\n2\r\n3\r\n4"});
    ASSERT_EQ(t.screen().buffer().scrollbackLines(), 2);
    t.engine.screen().clearDamage();
    t.Fed::feed("\x1b[?5h");
    EXPECT_TRUE(t.screen().reverseScreen());
    EXPECT_EQ(t.damaged(), (std::vector<int>{0, 1}));
    t.Fed::feed("\x1b[?5l");
    EXPECT_FALSE(t.screen().reverseScreen());

    const int64_t first = t.screen().firstLine();
    t.Fed::feed("\x1b[3J");
    EXPECT_EQ(t.screen().buffer().scrollbackLines(), 0);
    EXPECT_EQ(t.row(0), "3"); // the screen itself stays
    EXPECT_EQ(t.row(1), "4");
    EXPECT_EQ(t.screen().firstLine(), first + 2); // line numbers stay put
    t.feed({"\r\n5\r\n6"});
    EXPECT_EQ(t.screen().buffer().scrollbackLines(), 2);
    EXPECT_EQ(QString::fromStdU16String(t.screen().lineText(0)), "3");
}

// A restore with nothing saved puts back what a reset leaves, as xterm does: the top-left
// corner and the default pen, never a pen of black on black that hides every later line.
TEST(TermScreen, RestoringACursorNeverSavedIsTheResetState)
{
    const char *const cases[] = {
        "\x1b[31;44;1m\x1b[3;4H\x1b"
        "8x",
        "\x1b[7m\x1b[2;2H\x1b[ux",
        "\x1b[32m\x1b[3;3H\x1b[?1048lx",
        "\x1b[32m\x1b[3;3H\x1b[?1049lx",
        // A reset forgets what was saved before it.
        "\x1b[2;5H\x1b[33m\x1b"
        "7\x1b"
        "c\x1b[35m\x1b[3;3H\x1b"
        "8x",
    };
    for (const char *input : cases) {
        Screen t;
        t.Fed::feed(input);
        const std::string name = QByteArray(input).toPercentEncoding().toStdString();
        EXPECT_EQ(t.cell(0, 0).ch, U'x') << name;
        EXPECT_EQ(t.cell(0, 0).fg, TermColor::standard()) << name;
        EXPECT_EQ(t.cell(0, 0).bg, TermColor::standard()) << name;
        EXPECT_EQ(t.cell(0, 0).attrs, 0) << name;
        EXPECT_EQ(t.screen().cursor(), (TermPos{0, 1})) << name;
    }
    // A save still restores what it saved.
    Screen saved;
    saved.Fed::feed("\x1b[2;3H\x1b[31m\x1b"
                    "7\x1b[0m\x1b[H\x1b"
                    "8x");
    EXPECT_EQ(saved.cell(1, 2).fg, TermColor::indexed(1));
}

// Counts and selectors too large for any screen, read as xterm reads them: an erase of
// characters goes to the end of the line, a line erase with a selector it does not know does
// nothing. libvterm would read 2^31 - 1 as a parameter left out.
TEST(TermScreen, HugeEraseParametersFollowXterm)
{
    struct Case {
        const char *input;
        QString row0;
        TermPos cursor;
    };
    const Case cases[] = {
        {"0123456789\r\x1b[3C\x1b[2147483647X", "012", {0, 3}},
        {"0123456789\r\x1b[3C\x1b[65535X", "012", {0, 3}},
        {"0123456789\r\x1b[3C\x1b[99999999999X", "012", {0, 3}},
        {"0123456789\x1b[2147483647XY", "012345678Y", {0, 9}}, // at the pending wrap
        {"0123456789\r\x1b[3C\x1b[2147483647K", "0123456789", {0, 3}},
        {"0123456789\r\x1b[3C\x1b[3K", "0123456789", {0, 3}},
        // Ignored, it leaves the wrap pending.
        {"0123456789\x1b[2147483647KY", "0123456789", {1, 1}},
        // Insert mode leaves erasing to libvterm.
        {"0123456789\x1b[4h\r\x1b[3C\x1b[2147483647X", "012", {0, 3}},
        {"0123456789\x1b[4h\r\x1b[3C\x1b[2147483647K", "0123456789", {0, 3}},
    };
    for (const Case &c : cases) {
        Screen t;
        t.Fed::feed(c.input);
        const std::string name = QByteArray(c.input).toPercentEncoding().toStdString();
        EXPECT_EQ(t.row(0), c.row0) << name;
        EXPECT_EQ(t.screen().cursor(), c.cursor) << name;
    }
}

TEST(TermScanner, OneColumnScreensTakeTextAndMarks)
{
    // Found by fuzzing: libvterm's cursor left the screen of one column, and text was put there.
    Fed t(24, 80);
    t.engine.resize(97, 1);
    t.feed(QByteArray::fromHex("ff0106ff010618c299c20618c299c218202020202020202020202020c299c299"));
    t.engine.resize(34, 1);
    t.feed("ab\xcc\x81"
           "c");
    t.engine.feed(nullptr, 0);
    EXPECT_LT(t.screen().cursor().col, 1);
    const int row = t.screen().buffer().scrollbackLines() + t.screen().cursor().row;
    EXPECT_EQ(QString::fromStdU16String(t.screen().lineText(row)), "c");
}

namespace {

// A row as it reads back from the scroll-back: past `used` every cell must be empty, and reads
// as the default blank; combining marks in column order.
TermRow readBack(const TermRow &row)
{
    TermRow copy = row;
    for (size_t col = size_t(std::max(row.used, 0)); col < copy.cells.size(); ++col) {
        const TermCell &cell = copy.cells[col];
        EXPECT_TRUE(cell.ch == 0 && cell.width == 1 && cell.attrs == 0 && cell.link == 0
                    && cell.bg == TermColor::standard())
            << "cell " << col << " written past `used`";
        copy.cells[col] = TermCell{};
    }
    std::sort(copy.marks.begin(), copy.marks.end());
    return copy;
}

void expectSameRow(const TermRow &actual, const TermRow &expected, const std::string &where)
{
    const TermRow a = readBack(actual);
    const TermRow e = readBack(expected);
    ASSERT_EQ(a.cells.size(), e.cells.size()) << where;
    for (size_t col = 0; col < a.cells.size(); ++col)
        ASSERT_TRUE(a.cells[col] == e.cells[col]) << where << " column " << col;
    EXPECT_EQ(a.marks, e.marks) << where;
    EXPECT_EQ(a.wrapped, e.wrapped) << where;
}

// Output like an agent's, in small pieces: coloured words in every colour form, wide and
// combining characters, links, lines that wrap, progress redrawn with "\r", erasing with a
// background, scrolling by hand and inside a region, and now and then the alternate screen.
std::vector<std::string> agentLikePieces(uint32_t seed, int count)
{
    std::mt19937 random(seed);
    auto pick = [&](int n) { return int(random() % uint32_t(n)); };
    const char *const words[] = {"build", "ok",        "src/main.cpp:42:",  "warning:", "✓",      "→",    "中文字",
                                 "😀",     "e\xcc\x81", "a\xcc\x81\xcc\x82", "│ ",       "──────", "    ", "x"};
    std::vector<std::string> pieces;
    for (int i = 0; i < count; ++i) {
        switch (pick(16)) {
        case 0: pieces.push_back("\x1b[3" + std::to_string(pick(8)) + "m"); break;
        case 1: pieces.push_back("\x1b[38;5;" + std::to_string(pick(256)) + "m"); break;
        case 2:
            pieces.push_back("\x1b[48;2;" + std::to_string(pick(256)) + ";" + std::to_string(pick(256)) + ";"
                             + std::to_string(pick(256)) + "m");
            break;
        case 3: pieces.push_back("\x1b[" + std::to_string(pick(10)) + "m"); break;
        case 4: pieces.push_back("\r\n"); break;
        case 5:
            pieces.push_back(pick(2) ? "\x1b]8;;https://example.com/" + std::to_string(pick(3)) + "\x1b\\"
                                     : "\x1b]8;;\x1b\\");
            break;
        case 6: pieces.push_back(std::string(size_t(20 + pick(20)), char('a' + pick(26)))); break; // wraps
        case 7: pieces.push_back("\r" + std::to_string(pick(100)) + "%\x1b[K"); break;
        case 8: pieces.push_back("\x1b[" + std::to_string(1 + pick(3)) + (pick(2) ? "S" : "T")); break;
        case 9: pieces.push_back("\x1b[2;4r\x1b[4;1H\n\n\x1b[r\x1b[6;1H"); break;
        case 10: pieces.push_back(pick(8) ? "\x1b[A\x1b[5C" : "\x1b[?1049h\x1b[41m\x1b[2Jfull\x1b[?1049l"); break;
        default: pieces.push_back(std::string(words[pick(std::size(words))]) + " "); break;
        }
    }
    pieces.push_back("\x1b[0m");
    return pieces;
}

} // namespace

TEST(TermScreen, ScrollbackReadsBackTheCellsThatScrolledOff)
{
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        Fed t(6, 30);
        std::mt19937 random(seed);
        // Every line as last seen on the screen, by its number.
        std::map<int64_t, TermRow> seen;
        auto look = [&] {
            if (t.screen().altScreen())
                return;
            const TermBuffer &buffer = t.screen().buffer();
            for (int r = 0; r < buffer.rows(); ++r)
                seen[t.screen().firstLine() + buffer.scrollbackLines() + r] = buffer.row(r);
        };
        look();
        int pulled = 0;
        for (const std::string &piece : agentLikePieces(seed, 3000)) {
            t.feed(QByteArrayView(piece.data(), qsizetype(piece.size())));
            look();
            if (random() % 50 == 0 && !t.screen().altScreen()) {
                // Taller brings scroll-back lines back onto the screen: as they were.
                const int before = t.screen().buffer().scrollbackLines();
                t.engine.resize(4 + int(random() % 6), 30);
                const int back = before - t.screen().buffer().scrollbackLines();
                for (int r = 0; r < back; ++r)
                    expectSameRow(t.screen().buffer().row(r),
                                  seen.at(t.screen().firstLine() + t.screen().buffer().scrollbackLines() + r),
                                  "pulled back, seed " + std::to_string(seed));
                pulled += std::max(back, 0);
                look();
            }
        }
        const TermBuffer &buffer = t.screen().buffer();
        ASSERT_GT(buffer.scrollbackLines(), 100);
        for (int index = 0; index < buffer.scrollbackLines(); ++index) {
            const std::string where = "line " + std::to_string(index) + ", seed " + std::to_string(seed);
            expectSameRow(buffer.line(index), seen.at(t.screen().firstLine() + index), where);
            EXPECT_EQ(buffer.wrapped(index), buffer.line(index).wrapped) << where;
        }
        EXPECT_GT(pulled, 0);
    }
}
