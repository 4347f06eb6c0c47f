// The screen model against libvterm's own screen layer: the same random output into both, the
// same cells out. Left out of the streams are the places where we follow xterm instead:
// "CSI s" and "CSI u" (libvterm reads "CSI s" as margins), erasing at the pending wrap (we end
// the wrap), a wide character over the halves of two others (libvterm leaves an orphaned
// half), scroll margins that leave no region (we ignore them), faint, concealed and "CSI 3 J"
// (libvterm has none of them), APC/PM/SOS (libvterm prints them), bytes that are not UTF-8 (a
// character cut by the end of a write is held here), resizing (we keep rows in the
// scroll-back), designating ASCII to G0 while it holds ASCII (libvterm then reads a letter
// and its combining mark apart on the last column; we leave the designation out), and a
// combining mark in a later write than the character on the last column (libvterm drops it).
// Both start with the reset state saved, which a restore with nothing saved puts back as in
// xterm (libvterm would restore a pen of black on black).
#include "term/TermEngine.h"

#include <gtest/gtest.h>

#include <vterm.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

using namespace corvane::platform;

namespace {

// Forty streams each run; set CORVANE_TERM_SEEDS to run more of them locally (a few thousand
// after changing the engine).
uint32_t seeds()
{
    const char *asked = std::getenv("CORVANE_TERM_SEEDS");
    return asked ? uint32_t(std::max(1, std::atoi(asked))) : 40;
}

TermColor colorOf(VTermScreen *screen, VTermColor color)
{
    if (VTERM_COLOR_IS_DEFAULT_FG(&color) || VTERM_COLOR_IS_DEFAULT_BG(&color))
        return TermColor::standard();
    if (VTERM_COLOR_IS_INDEXED(&color))
        return TermColor::indexed(color.indexed.idx);
    (void)screen;
    return TermColor::rgb(color.rgb.red, color.rgb.green, color.rgb.blue);
}

uint16_t attrsOf(const VTermScreenCell &cell)
{
    return (cell.attrs.bold ? TermAttr::Bold : 0) | (cell.attrs.italic ? TermAttr::Italic : 0)
        | (cell.attrs.underline == VTERM_UNDERLINE_SINGLE ? TermAttr::Underline : 0)
        | (cell.attrs.underline == VTERM_UNDERLINE_DOUBLE ? TermAttr::DoubleUnderline : 0)
        | (cell.attrs.reverse ? TermAttr::Reverse : 0) | (cell.attrs.strike ? TermAttr::Strike : 0)
        | (cell.attrs.blink ? TermAttr::Blink : 0);
}

// libvterm with its own screen layer.
class Reference {
public:
    Reference(int rows, int cols) : m_vt(vterm_new(rows, cols)), m_screen(vterm_obtain_screen(m_vt))
    {
        vterm_set_utf8(m_vt, 1);
        vterm_screen_enable_altscreen(m_screen, 1);
        vterm_screen_reset(m_screen, 1);
        saveResetCursor();
    }
    ~Reference() { vterm_free(m_vt); }
    void feed(const QByteArray &bytes)
    {
        // A full reset forgets the saved cursor.
        qsizetype from = 0;
        for (qsizetype reset = bytes.indexOf("\x1b"
                                             "c");
             reset >= 0; reset = bytes.indexOf("\x1b"
                                               "c",
                                               from)) {
            vterm_input_write(m_vt, bytes.constData() + from, size_t(reset + 2 - from));
            saveResetCursor();
            from = reset + 2;
        }
        vterm_input_write(m_vt, bytes.constData() + from, size_t(bytes.size() - from));
    }
    VTermScreenCell cell(int row, int col) const
    {
        VTermScreenCell cell;
        vterm_screen_get_cell(m_screen, {row, col}, &cell);
        return cell;
    }
    TermPos cursor() const
    {
        VTermPos pos;
        vterm_state_get_cursorpos(vterm_obtain_state(m_vt), &pos);
        return {pos.row, pos.col};
    }
    VTermScreen *screen() const { return m_screen; }

private:
    // A restore with nothing saved puts back the reset state, as in the engine.
    void saveResetCursor()
    {
        vterm_input_write(m_vt,
                          "\x1b"
                          "7",
                          2);
    }

    VTerm *m_vt;
    VTermScreen *m_screen;
};

// An engine writing text straight into its screen beside one leaving all of it to libvterm, fed
// alike. Their answers to queries tell where each has libvterm's cursor.
struct Twins {
    TermEngine fast;
    TermEngine slow;
    QByteArray fastAnswers;
    QByteArray slowAnswers;

    Twins(int rows, int cols) : fast(rows, cols), slow(rows, cols)
    {
        slow.setFastText(false);
        fast.output = [this](const QByteArray &bytes) { fastAnswers += bytes; };
        slow.output = [this](const QByteArray &bytes) { slowAnswers += bytes; };
    }
    void feed(const char *bytes, qsizetype size)
    {
        fast.feed(bytes, size);
        slow.feed(bytes, size);
    }
    void feed(const char *text) { feed(text, qsizetype(strlen(text))); }
    void resize(int rows, int cols)
    {
        fast.resize(rows, cols);
        slow.resize(rows, cols);
    }
};

// The same lines, scroll-back included, and the same cells, wraps and cursor.
testing::AssertionResult sameScreens(const TermEngine &fast, const TermEngine &slow)
{
    const TermBuffer &a = fast.screen().buffer();
    const TermBuffer &b = slow.screen().buffer();
    if (fast.screen().cursor() != slow.screen().cursor())
        return testing::AssertionFailure()
            << "cursor at " << fast.screen().cursor().row << ',' << fast.screen().cursor().col << ", not "
            << slow.screen().cursor().row << ',' << slow.screen().cursor().col;
    if (a.lineCount() != b.lineCount())
        return testing::AssertionFailure() << a.lineCount() << " lines, not " << b.lineCount();
    for (int line = 0; line < a.lineCount(); ++line)
        if (fast.screen().lineText(line) != slow.screen().lineText(line)
            || a.line(line).wrapped != b.line(line).wrapped)
            return testing::AssertionFailure()
                << "line " << line << ": \"" << QString::fromStdU16String(fast.screen().lineText(line)).toStdString()
                << "\" wrapped " << a.line(line).wrapped << ", not \""
                << QString::fromStdU16String(slow.screen().lineText(line)).toStdString() << "\" wrapped "
                << b.line(line).wrapped;
    for (int r = 0; r < a.rows(); ++r)
        for (int c = 0; c < a.cols(); ++c) {
            const TermCell &x = a.row(r).cells[size_t(c)];
            const TermCell &y = b.row(r).cells[size_t(c)];
            if (x.ch != y.ch || x.width != y.width || !x.sameLook(y))
                return testing::AssertionFailure() << "cell " << r << ',' << c;
        }
    return testing::AssertionSuccess();
}

// Output made of what full-screen programs write, at random.
class Stream {
public:
    // `extra` adds what libvterm's own screen layer gets wrong or does not have.
    // Bytes that are not UTF-8 turn the way straight into the screen off for good: only one
    // stream in five has them.
    explicit Stream(uint32_t seed, bool extra = false) : m_random(seed), m_extra(extra), m_notUtf8(seed % 5 == 0) {}

    QByteArray chunk()
    {
        QByteArray out;
        for (int i = 0, n = 1 + pick(10); i < n; ++i)
            piece(out);
        return out;
    }

private:
    int pick(int n) { return int(m_random() % uint32_t(n)); }
    QByteArray num(int n) { return QByteArray::number(n); }

    void piece(QByteArray &out)
    {
        static const char *const text[] = {"hello ", "x", "0123456789", "é", "e\xcc\x81", "漢字", "─│╭", "\t", "\r\n",
                                           "\n", "\r", "\b", "a long line of words that goes on past the margin ",
                                           "ñ\xcc\x83─", "✓ añadir → función…",
                                           // several marks, one past the diacritical ones
                                           "a\xcc\x81\xcc\xa3 \xe6\xbc\xa2\xcc\x88", "o\xcc\x81\xe2\x83\x97\xcc\x81"};
        switch (pick(m_extra ? 30 : 21)) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4: out += text[pick(int(std::size(text)))]; break;
        case 5: // a cursor move; erasing right after it never meets a pending wrap
            out += "\x1b[" + num(1 + pick(14)) + ';' + num(1 + pick(44)) + 'H';
            if (pick(2))
                out += "\x1b[" + num(pick(3)) + "KX"[pick(2)];
            break;
        case 6: out += "\x1b[" + num(pick(3)) + 'J'; break;
        case 7: out += "\x1b[" + num(pick(4)) + "LM@P"[pick(4)]; break;
        case 8: {
            const int top = 1 + pick(12);
            out += "\x1b[" + num(top) + ';' + num(top + 1 + pick(14 - top)) + 'r';
            break;
        }
        case 9: out += "\x1b[r"; break;
        case 10: { // a cursor move by or to some place, beyond the screen, or read in full by libvterm
            static const char *const odd[] = {"", "0", ";", "0;0", "99999", "2:3", "4;99999"};
            const QByteArray params = pick(3) ? num(pick(4))
                : pick(2)                     ? num(pick(50)) + ';' + num(pick(60))
                                              : QByteArray(odd[pick(7)]);
            out += "\x1b[" + params + "ABCDEFGHfa`de"[pick(13)];
            break;
        }
        case 11: out += "\x1b[" + num(pick(3)) + "ST"[pick(2)]; break;
        case 12: {
            static const QList<QByteArray> codes =
                QByteArray("0;1;3;4;5;7;9;21;22;23;24;25;27;29;30;37;42;47;90;94;100;105;107;39;49;6;26").split(';');
            out += "\x1b[" + codes[pick(int(codes.size()))] + (pick(4) ? "" : ";" + codes[pick(int(codes.size()))])
                + 'm';
            break;
        }
        case 13: out += "\x1b[38;5;" + num(pick(256)) + ";48;2;" + num(pick(256)) + ";9;200m"; break;
        case 14: {
            static const char *const screens[] = {"\x1b[?1049h", "\x1b[?1049l", "\x1b[?47h", "\x1b[?47l"};
            out += screens[pick(4)];
            break;
        }
        case 15: out += pick(2) ? "\x1b[?6h" : "\x1b[?6l"; break;
        case 16:
            out += pick(8) ? "\x1bM"
                           : "\x1b"
                             "c";
            break;
        case 17:
            out += "\x1b"
                   "7";
            break;
        case 18:
            out += "\x1b"
                   "8";
            break;
        case 19: out += pick(2) ? "\x1b[?7l" : "\x1b[?7h"; break;
        case 20: out += atMargin(15); break;
        // What the fast way for text must step aside for.
        case 21: out += "\x1b[" + num(pick(30)) + 'b'; break;
        case 22: out += pick(2) ? "\x1b[4h" : "\x1b[4l"; break;
        case 23: out += QByteArray("\x1b(0\x1b(B\x0e\x0f\x1b)0\x1bN").mid(3 * pick(4), 3); break;
        case 24:
            if (m_notUtf8)
                out += pick(2) ? "\xe2\x9c" : "\x9c\xc3";
            break;
        // Erasing where text left the cursor, perhaps at the pending wrap.
        case 25: out += "\x1b[" + num(pick(4)) + "KX"[pick(2)]; break;
        case 26: out += atMargin(21); break;
        // What line breaks written past libvterm must follow: the line-feed mode, regions set
        // in odd ways, resets, the other line feeds.
        case 27: {
            static const char *const breaks[] = {"\x1b[20h",  "\x1b[20l",   "\x1b[!p",     "\v",    "\f",
                                                 "\x1b[9;3r", "\x1b[0;99r", "\x1b[2;5;9r", "\033D", "\033E"};
            out += breaks[pick(10)];
            break;
        }
        case 28: out += "\r\n" + QByteArray(pick(48), 'z') + (pick(2) ? "\r" : "\n"); break;
        default:
            out += "\x1b[?69h\x1b[" + num(1 + pick(10)) + ';' + num(12 + pick(30)) + "s" + (pick(2) ? "\x1b[?69l" : "");
            break;
        }
    }

    // A line that reaches the margin of a screen 40 to 46 columns wide or just crosses it, perhaps
    // with a wide character at its end, and then one of the first `kinds` things that may come
    // while a wrap is pending (the last ones erase there, which we end as xterm does).
    QByteArray atMargin(int kinds)
    {
        // "\0337" is ESC 7: an octal escape ends after three digits.
        static const char *const after[] = {"",        "x",       "\xe6\xbc\xa2", "\xcc\x81", "e\xcc\x81", "\r\n",
                                            "\n",      "\r",      "\x1b[6n",      "\x1b[m",   "\x1b[31m",  "\x1b[C",
                                            "\t",      "\b",      "\x1b[?7l",     "\0337",    "\x1b[K",    "\x1b[1X",
                                            "\x1b[2b", "\x1b[4h", "\n\n\n\nx"};
        static_assert(std::size(after) == 21);
        QByteArray line = '\r' + QByteArray(39 + pick(8), char('a' + pick(26)));
        if (pick(3) == 0)
            line += "\xe6\xbc\xa2"; // 漢
        return line + after[pick(kinds)];
    }

    std::mt19937 m_random;
    bool m_extra;
    bool m_notUtf8;
};

} // namespace

TEST(TermDifferential, SameCellsAsLibvtermsScreenLayer)
{
    constexpr int rows = 14;
    constexpr int cols = 44;
    for (uint32_t seed = 1; seed <= seeds(); ++seed) {
        TermEngine engine(rows, cols);
        Reference reference(rows, cols);
        Stream stream(seed);
        for (int step = 0; step < 200; ++step) {
            const QByteArray chunk = stream.chunk();
            engine.feed(chunk.constData(), chunk.size());
            reference.feed(chunk);
            const TermScreen &ours = engine.screen();
            ASSERT_EQ(ours.cursor(), reference.cursor())
                << "seed " << seed << " step " << step << " after " << chunk.toPercentEncoding().toStdString();
            for (int r = 0; r < rows; ++r) {
                for (int c = 0; c < cols; ++c) {
                    const TermCell &cell = ours.buffer().row(r).cells[size_t(c)];
                    const VTermScreenCell theirs = reference.cell(r, c);
                    const auto where = [&] {
                        return "seed " + std::to_string(seed) + " step " + std::to_string(step) + " at "
                            + std::to_string(r) + "," + std::to_string(c) + " after "
                            + chunk.toPercentEncoding().toStdString();
                    };
                    // Where libvterm leaves half of a wide character, we leave a blank.
                    if (theirs.chars[0] == uint32_t(-1)) {
                        ASSERT_TRUE(cell.width == 0 || cell.ch == 0) << where();
                        continue;
                    }
                    const bool nextIsHalf = c + 1 < cols && reference.cell(r, c + 1).chars[0] == uint32_t(-1);
                    const bool wide = theirs.chars[0] == U'漢'
                        || theirs.chars[0] == U'字'; // the streams' only wide ones
                    // A wide character cut in two goes whole here, as in xterm; libvterm keeps what is
                    // left of it, alone or beside the orphaned half of another moved next to it.
                    if (wide && (!nextIsHalf || cell.ch == 0)) {
                        ASSERT_TRUE(cell.ch == 0 || cell.ch == theirs.chars[0]) << where();
                        continue;
                    }
                    ASSERT_EQ(cell.ch, char32_t(theirs.chars[0])) << where();
                    // libvterm reads a cell before an orphaned second half as wide.
                    const bool beforeOrphan = nextIsHalf && ours.buffer().row(r).cells[size_t(c + 1)].width != 0;
                    if (theirs.chars[0] && !beforeOrphan) {
                        ASSERT_EQ(int(cell.width), theirs.width) << where();
                    }
                    ASSERT_EQ(cell.bg, colorOf(reference.screen(), theirs.bg)) << where();
                    if (cell.ch) {
                        ASSERT_EQ(cell.fg, colorOf(reference.screen(), theirs.fg)) << where();
                        ASSERT_EQ(cell.attrs & ~TermAttr::Combined, attrsOf(theirs)) << where();
                    }
                }
            }
        }
    }
}

TEST(TermDifferential, TextStraightIntoTheScreenChangesNothing)
{
    for (uint32_t seed = 1; seed <= seeds(); ++seed) {
        Twins twins(14, 44);
        Stream stream(seed, true);
        for (int step = 0; step < 200; ++step) {
            // A resize moves a scroll region that was set, or keeps it.
            if (step % 50 == 49)
                twins.resize(10 + int(seed + uint32_t(step)) % 8, 40 + int(seed) % 7);
            const QByteArray chunk = stream.chunk();
            twins.feed(chunk.constData(), chunk.size());
            const auto where = [&] {
                return "seed " + std::to_string(seed) + " step " + std::to_string(step) + " after "
                    + chunk.toPercentEncoding().toStdString();
            };
            ASSERT_TRUE(sameScreens(twins.fast, twins.slow)) << where();
            ASSERT_EQ(twins.fastAnswers, twins.slowAnswers) << where();
        }
    }
}

// Line breaks, cursor moves and wraps made past libvterm where it keeps something to itself.
TEST(TermDifferential, LineBreaksAndMovesTakeLibvtermsWay)
{
    struct Case {
        const char *before;
        int rowsAfter; // a resize between the two, or 0
        const char *after;
    };
    const Case cases[] = {
        // A line feed at the bottom keeps a wrap pending; a carriage return ends it.
        {"\x1b[5;1H0123456789", 0, "\nx\r\ny"},
        {"\x1b[5;1H012345678\xe6\xbc\xa2", 0, "\ny"},
        {"\x1b[5;1H0123456789", 0, "\rx\n"},
        // A region of all rows grows with the screen; one set short of it stays.
        {"\x1b[1;5r", 8, "\x1b[8;1Ha\nb\nc"},
        {"\x1b[2;5r", 8, "\x1b[5;1Ha\nb\nc"},
        // One set with no bottom, or a bottom of 0, reaches the last row wherever it moves.
        {"\x1b[3r", 8, "\x1b[5;1Ha\nb\nc\nd"},
        {"\x1b[3;0r", 0, "\x1b[5;1Ha\nb\nc"},
        {"\x1b[2;5r", 3, "\x1b[3;1Ha\nb\nc"},
        {"\x1b[2;4;9r", 0, "\x1b[4;1Ha\nb\nc"},
        // Below the region, line feeds go down to the last row and stop there.
        {"\x1b[1;2r", 0, "\x1b[4;1Ha\nb\nc\nd"},
        // A string ended by an escape that is left out: libvterm must not read on inside it,
        // and still runs the controls in it.
        {"", 0, "\x1b]0;t\x1b\x02]x"},
        {"ab", 0, "\x1b]0;t\r\x1b\x02x"},
        // Every mode of a sequence that names several is set, each told to libvterm on its own.
        {"\x1b[3;5r\x1b[?6h", 0, "\x1b[?1;6l\x1b[1;1Hx"},
        {"abcdef\x1b[4h", 0, "\x1b[20;4l\rXY"},
        {"0123456789\r\n", 0, "\x1b[?1;7lab0123456789cd"},
        // The line-feed mode returns the carriage too, and a soft reset keeps it.
        {"\x1b[20h\x1b[!p", 0, "ab\ncd\r\nef"},
        // Nothing printed since the reset: a repeat after line breaks has nothing to repeat.
        {"ab\x1b"
         "c",
         0, "\r\n\x1b[3bx"},
        // A carriage return with autowrap off, on the alternate screen after a soft reset.
        {"\x1b[?7l\x1b[?1049h\x1b[!p", 0, "0123456789\rx"},
        // A combining mark after the last column's character: once G0 was given a charset,
        // libvterm reads an ASCII letter and its mark apart and wraps the mark.
        {"\x1b(0\x1b(B", 0,
         "01234567\xe2\x80\xa6"
         "e\xcc\x81"},
        {"\x1b(0\x1b(B", 0,
         "01234567\xe2\x80\xa6"
         "e\xcc\x81x"},
        // An escape with two intermediates designates nothing: G0 keeps its line drawing.
        {"\x1b(0", 0, "\x1b()Bq"},
        // A wide character on the last two columns, an escape, then a mark, which joins it: the
        // line goes on in the next one.
        {"", 0,
         "01234567\xe6\xbc\xa2\x1b"
         "7\xcc\x81"},
        // A move ends a pending wrap, after a narrow or a wide character, even where it leaves
        // the cursor in place; erasing there then keeps the line.
        {"0123456789", 0, "\x1b[Cx"},
        {"0123456789", 0, "\x1b[10G\x1b[Kx"},
        {"01234567\xe6\xbc\xa2", 0, "\x1b[1Dx\x1b[2Ay"},
        {"abc", 0, "\x1b[1;10Hxy\x1b[2;99H\x1b[Xz"},
        // A mark after a move joins nothing, even back beside the character it followed.
        {"ab", 0, "\x1b[3C\x1b[3D\xcc\x81\x1b[E\xcc\x81"},
        // Moves stop at the screen's edges, not at the scroll region's.
        {"\x1b[2;4r\x1b[3;3H", 0, "\x1b[9Ax\x1b[9Ey\x1b[0dz\x1b[99`w"},
        // Text up to the margin waits there to wrap, in one write or across two, at the bottom
        // of the screen or of a region; a carriage return or a move ends the wait.
        {"", 0, "0123456789abc\r\nxy"},
        {"\x1b[5;1H01234", 0, "56789abcdefghijklmnopqrstuvwxyz"},
        {"\x1b[2;4r\x1b[4;1H0123456789", 0, "ab\x1b[Hc\x1b[4;10Hde"},
        {"0123456789", 0, "\r\x1b[?7lx\x1b[?7h"},
        // Autowrap off: the last column takes every character after it, a wide one wraps still.
        {"\x1b[?7l", 0, "0123456789abc\r\nxy"},
        {"\x1b[?7l", 0, "01234567\xe6\xbc\xa2x\r\n012345678\xe6\xbc\xa2y"},
        // A wide character ends on the margin or, not fitting, wraps from the column before it.
        {"", 0, "01234567\xe6\xbc\xa2x012345678\xe6\xbc\xa2y"},
        // What comes while a wrap is pending: a mark (joining the character on the margin),
        // a query of the cursor, a rendition, autowrap going off (the wait stays), erasing.
        {"0123456789", 0, "\xcc\x81x"},
        {"\x1b[5;1H0123456789", 0, "e\xcc\x81\xcc\x81\xcc\x81\xcc\x81\xcc\x81\xcc\x81\xcc\x81\xcc\x81x"},
        {"0123456789", 0, "\x1b[6nx\x1b[6n"},
        {"0123456789", 0, "\x1b[1;31mx\x1b[38:2::1:2:3my"},
        {"0123456789", 0, "\x1b[?7lx"},
        {"0123456789", 0, "\x1b[Kx"},
        {"0123456789", 0, "\x1b[K\x1b[6nx"},
        // A wide character reaching the column before the last: the line goes on in the next
        // one when the next wide character, written by libvterm, wraps.
        {"", 0, "0123456\xe6\xbc\xa2\x1b[6n\xe5\xad\x97"},
        {"\x1b[5;1H0123456789", 0, "\n\n\x1b[6nx"},
    };
    for (const Case &c : cases) {
        Twins twins(5, 10);
        twins.feed(c.before);
        if (c.rowsAfter)
            twins.resize(c.rowsAfter, 10);
        twins.feed(c.after);
        const std::string where = QByteArray(c.before).toPercentEncoding().toStdString() + " then "
            + QByteArray(c.after).toPercentEncoding().toStdString();
        EXPECT_TRUE(sameScreens(twins.fast, twins.slow)) << where;
        EXPECT_EQ(twins.fastAnswers, twins.slowAnswers) << where;
    }
}

// A letter with a mark that libvterm counts as wide, three columns in all, reaching the margin:
// it waits to wrap there, left of where a wide character would, also where it wrapped to get
// there on a screen as narrow as itself. The line it ends goes on in the next one.
TEST(TermDifferential, ALetterWithAMarkCountedWideWaitsToWrapOnTheMargin)
{
    const std::pair<int, const char *> cases[] = {
        {10, "0123456l\xe3\x82\x9al"},
        {3, "ll\xe3\x82\x9al"},
    };
    for (const auto &[cols, input] : cases) {
        Twins twins(2, cols);
        twins.feed(input);
        EXPECT_TRUE(sameScreens(twins.fast, twins.slow)) << input;
        const TermBuffer &lines = twins.fast.screen().buffer();
        EXPECT_TRUE(lines.wrapped(lines.lineCount() - 2)) << input;
    }
}

// A reset between a character and a mark: libvterm is left as a full reset in the output would,
// whichever way the character reached it.
TEST(TermDifferential, AResetLeavesLibvtermAsOneInTheOutputDoes)
{
    Twins twins(2, 10);
    twins.feed("#");
    twins.fast.reset();
    twins.slow.reset();
    twins.feed("\xe3\x82\x9a");
    EXPECT_TRUE(sameScreens(twins.fast, twins.slow));
}

// Text that is not UTF-8 after text written straight into the screen: libvterm reads the rest as
// it would have read all of it, left inside a character in the same one of its readers.
TEST(TermDifferential, TextThatIsNotUtf8TakesLibvtermsWay)
{
    const char *const cases[][2] = {
        // A mark, then a character cut by an escape: what follows finishes it differently in
        // each of libvterm's two readers.
        {"\xe2\x9c\x93 e\xcc\x81 hello \x9c\xc3\x1b[m", "\xc3\xa9x\x9c\xc3\x1b[m\xa9"},
        {"hello \xe2\x9c\x1b[m", "\x93\xc3\xa9"},
        // Bytes that are not UTF-8 amid text, and a mark joining the character before them.
        {"abc\x9c def", "\xc3\xa9"},
        {"x\xcc\x81\xff y", "z"},
    };
    for (const auto &c : cases) {
        Twins twins(5, 20);
        for (const char *chunk : c)
            twins.feed(chunk);
        EXPECT_TRUE(sameScreens(twins.fast, twins.slow)) << QByteArray(c[0]).toPercentEncoding().toStdString();
    }
}

// Every character of the basic plane between a letter and a combining mark: the width it gets on
// its way straight into the screen is the one libvterm gives it, and the mark still joins it.
TEST(TermDifferential, EveryCharacterTakesLibvtermsWidth)
{
    Twins twins(2, 8);
    const TermScreen &fast = twins.fast.screen();
    const TermScreen &slow = twins.slow.screen();
    for (char32_t c = 0xA0; c < 0x10000; ++c) {
        if (c >= 0xD800 && c < 0xE000)
            continue;
        const QByteArray line = "\x1b[H\x1b[2Kx" + QString::fromUcs4(&c, 1).toUtf8() + "\xcc\x81y";
        twins.feed(line.constData(), line.size());
        ASSERT_EQ(fast.cursor(), slow.cursor()) << std::hex << uint32_t(c);
        for (int col = 0; col < 8; ++col) {
            const TermCell &a = fast.buffer().row(0).cells[size_t(col)];
            const TermCell &b = slow.buffer().row(0).cells[size_t(col)];
            ASSERT_TRUE(a.ch == b.ch && a.width == b.width && a.attrs == b.attrs)
                << std::hex << uint32_t(c) << " at " << col;
        }
        ASSERT_EQ(fast.lineText(fast.buffer().lineCount() - 2), slow.lineText(slow.buffer().lineCount() - 2))
            << std::hex << uint32_t(c);
    }
}

// One column: C1 controls that libvterm reads as text, and a wide character that fits nowhere.
// How libvterm wraps them depends on what it reads in one go.
TEST(TermDifferential, AScreenTooNarrowForTheFastPathGivesLibvtermWholeRuns)
{
    Twins twins(5, 1);
    twins.feed("\xc2\x82\xc2\x82%4\xe4\xb7\x86");
    EXPECT_TRUE(sameScreens(twins.fast, twins.slow));
}

// A pen set before a C1 control that libvterm prints at the first column, which leaves its
// cursor off the row, then an escape that is not a control sequence: the text after it is
// printed off the row as well, however the pen and the move before the control reached it.
TEST(TermDifferential, APenSetBeforeAControlPrintedOffTheRowLeavesTheCursorThere)
{
    struct Case {
        int rows;
        int cols;
        const char *input;
    };
    const Case cases[] = {
        {1, 1, "\x1b[4m\x1b[a\xc2\x82\x1b=m"},
        {2, 6, "ab\x1b[4m\x1b[1G\xc2\x82\x1b=m"},
    };
    for (const Case &c : cases) {
        Twins twins(c.rows, c.cols);
        twins.feed(c.input);
        EXPECT_TRUE(sameScreens(twins.fast, twins.slow)) << QByteArray(c.input).toPercentEncoding().toStdString();
    }
}

// Parameters libvterm reads its own way: a count of 2^31 - 1 is its mark for one left out, a
// colour with no form after it reads whatever parameter the sequence before it left behind
// (after a tab, where the cursor was), and a sequence led by more than one of "<=>?" is none it
// knows (autowrap stays on).
TEST(TermDifferential, ParametersTakeLibvtermsReading)
{
    const char *const cases[] = {
        "abcdef\x1b[3G\x1b[2147483647X", // a count left out
        "abcdef\x1b[3G\x1b[2147483647K", // a count left out
        "abcde\t\x1b[38mx", // a colour with no form
        "abcde\t\x1b[48mx", // a colour with no form
        "\x1b[??7labcdefghijkl", // two leaders
        "\x1b[?>7labcdefghijkl", // two leaders
    };
    for (const char *input : cases) {
        Twins twins(5, 10);
        twins.feed(input);
        EXPECT_TRUE(sameScreens(twins.fast, twins.slow)) << QByteArray(input).toPercentEncoding().toStdString();
    }
}

// A combining mark that comes in a later write than the character on the last column joins it
// there, as it does in the same write: libvterm drops it, so the halves are held against the
// whole rather than against libvterm.
TEST(TermDifferential, AMarkInALaterWriteJoinsTheCharacterOnTheMargin)
{
    const std::vector<std::vector<const char *>> cases = {
        {"\x1b[20Ga", "\xcc\x80"},
        // Marks one by one, and the next character wrapping after them.
        {"\x1b[20Ga", "\xcc\x80", "\xcc\x81x"},
        // Past the diacritical marks; on a wide character; with autowrap off.
        {"0123456789012345678e", "\xe2\x83\x97y"},
        {"\x1b[19G\xe6\xbc\xa2", "\xcc\x81", "z"},
        {"\x1b[?7l\x1b[20Ga", "\xcc\x80"},
    };
    for (const auto &pieces : cases) {
        Twins whole(5, 20);
        Twins apart(5, 20);
        QByteArray all;
        for (const char *piece : pieces) {
            all += piece;
            apart.feed(piece);
        }
        whole.feed(all.constData(), all.size());
        const std::string where = all.toPercentEncoding().toStdString();
        EXPECT_TRUE(sameScreens(apart.fast, whole.fast)) << where;
        EXPECT_TRUE(sameScreens(apart.slow, whole.slow)) << where;
    }
}

// Lines that reached the margin, then a line feed at the bottom and a character at the start of
// the next line: the line was ended by the feed, not wrapped. libvterm tells of the cursor only
// where a write ends elsewhere than it began, and text may reach the margin without it there:
//  - it prints a C1 control read from UTF-8 as a character of width -1, moving back a column,
//    and from the first column off the row, where it prints the next character too;
//  - its screen alignment test (ESC # 8) fills the screen with "E" and leaves the cursor.
TEST(TermDifferential, ALineEndedByALineFeedIsNotWrapped)
{
    struct Case {
        int cols;
        const char *before;
        const char *input;
    };
    const Case cases[] = {
        {3, "",
         "x8\xc2\x82"
         "8\xc2\x82\xc2\x82\x0b"
         "y"},
        {9, "\x1b[5G", "\x1b#888l\n\x1b#8"},
        {9, "", "\xc2\x82\x1b#8\nl8"},
    };
    for (const Case &c : cases) {
        Twins twins(1, c.cols);
        twins.feed(c.before);
        twins.feed(c.input);
        const std::string where = QByteArray(c.input).toPercentEncoding().toStdString();
        for (const TermEngine *engine : {&twins.fast, &twins.slow}) {
            const TermBuffer &lines = engine->screen().buffer();
            for (int line = 0; line < lines.lineCount(); ++line)
                EXPECT_FALSE(lines.wrapped(line))
                    << where << " line " << line << (engine == &twins.fast ? " fast" : " slow");
        }
        EXPECT_TRUE(sameScreens(twins.fast, twins.slow)) << where;
    }
}
