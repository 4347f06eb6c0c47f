// The screen model against libvterm's own screen layer: the same random output into both, the
// same cells out. Left out of the streams are the places where we follow xterm instead:
// "CSI s" and "CSI u" (libvterm reads "CSI s" as margins), erasing at the pending wrap (we end
// the wrap), a wide character over the halves of two others (libvterm leaves an orphaned
// half), scroll margins that leave no region (we ignore them), faint, concealed and "CSI 3 J"
// (libvterm has none of them), APC/PM/SOS (libvterm prints them), bytes that are not UTF-8 (a
// character cut by the end of a write is held here), and resizing (we keep rows in the
// scroll-back).
#include "platform/TermEngine.h"

#include <gtest/gtest.h>

#include <vterm.h>

#include <random>

using namespace corvane::platform;

namespace {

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
    }
    ~Reference() { vterm_free(m_vt); }
    void feed(const QByteArray &bytes) { vterm_input_write(m_vt, bytes.constData(), size_t(bytes.size())); }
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
    VTerm *m_vt;
    VTermScreen *m_screen;
};

// Output made of what full-screen programs write, at random.
class Stream {
public:
    // `extra` adds what libvterm's own screen layer gets wrong or does not have.
    explicit Stream(uint32_t seed, bool extra = false) : m_random(seed), m_extra(extra) {}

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
        static const char *const text[] = {"hello ",
                                           "x",
                                           "0123456789",
                                           "é",
                                           "e\xcc\x81",
                                           "漢字",
                                           "─│╭",
                                           "\t",
                                           "\r\n",
                                           "\n",
                                           "\r",
                                           "\b",
                                           "a long line of words that goes on past the margin ",
                                           "ñ\xcc\x83─",
                                           "✓ añadir → función…"};
        switch (pick(m_extra ? 26 : 20)) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4: out += text[pick(15)]; break;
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
        case 10: out += "\x1b[" + num(pick(4)) + "ABCD"[pick(4)]; break;
        case 11: out += "\x1b[" + num(pick(3)) + "ST"[pick(2)]; break;
        case 12:
            out += "\x1b[" + QByteArray("0;1;3;4;7;9;21;22;23;24;27;29;31;42;94;105;39;49").split(';')[pick(18)] + 'm';
            break;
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
        // What the fast way for text must step aside for.
        case 20: out += "\x1b[" + num(pick(30)) + 'b'; break;
        case 21: out += pick(2) ? "\x1b[4h" : "\x1b[4l"; break;
        case 22: out += QByteArray("\x1b(0\x1b(B\x0e\x0f\x1b)0\x1bN").mid(3 * pick(4), 3); break;
        case 23:
            out += pick(2) ? "\xe2\x9c" : "\x9c\xc3";
            break; // not UTF-8
        // Erasing where text left the cursor, perhaps at the pending wrap.
        case 24: out += "\x1b[" + num(pick(4)) + "KX"[pick(2)]; break;
        default:
            out += "\x1b[?69h\x1b[" + num(1 + pick(10)) + ';' + num(12 + pick(30)) + "s" + (pick(2) ? "\x1b[?69l" : "");
            break;
        }
    }

    std::mt19937 m_random;
    bool m_extra;
};

} // namespace

TEST(TermDifferential, SameCellsAsLibvtermsScreenLayer)
{
    constexpr int rows = 14;
    constexpr int cols = 44;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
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
                    if (wide && !nextIsHalf) {
                        ASSERT_TRUE(cell.ch == 0 || cell.ch == theirs.chars[0]) << where(); // its second half is gone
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
    constexpr int rows = 14;
    constexpr int cols = 44;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        TermEngine fast(rows, cols);
        TermEngine slow(rows, cols);
        slow.setFastText(false);
        Stream stream(seed, true);
        for (int step = 0; step < 200; ++step) {
            const QByteArray chunk = stream.chunk();
            fast.feed(chunk.constData(), chunk.size());
            slow.feed(chunk.constData(), chunk.size());
            const auto where = [&] {
                return "seed " + std::to_string(seed) + " step " + std::to_string(step) + " after "
                    + chunk.toPercentEncoding().toStdString();
            };
            const TermBuffer &a = fast.screen().buffer();
            const TermBuffer &b = slow.screen().buffer();
            ASSERT_EQ(fast.screen().cursor(), slow.screen().cursor()) << where();
            ASSERT_EQ(a.lineCount(), b.lineCount()) << where();
            for (int line = 0; line < a.lineCount(); ++line) {
                ASSERT_EQ(fast.screen().lineText(line), slow.screen().lineText(line)) << where() << " line " << line;
                ASSERT_EQ(a.line(line).wrapped, b.line(line).wrapped) << where() << " line " << line;
            }
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < cols; ++c) {
                    const TermCell &x = a.row(r).cells[size_t(c)];
                    const TermCell &y = b.row(r).cells[size_t(c)];
                    ASSERT_TRUE(x.ch == y.ch && x.width == y.width && x.sameLook(y))
                        << where() << " at " << r << ',' << c;
                }
        }
    }
}

// Every character of the basic plane between a letter and a combining mark: the width it gets on
// its way straight into the screen is the one libvterm gives it, and the mark still joins it.
TEST(TermDifferential, EveryCharacterTakesLibvtermsWidth)
{
    TermEngine fast(2, 8);
    TermEngine slow(2, 8);
    slow.setFastText(false);
    for (char32_t c = 0xA0; c < 0x10000; ++c) {
        if (c >= 0xD800 && c < 0xE000)
            continue;
        const QByteArray line = "\x1b[H\x1b[2Kx" + QString::fromUcs4(&c, 1).toUtf8() + "\xcc\x81y";
        fast.feed(line.constData(), line.size());
        slow.feed(line.constData(), line.size());
        ASSERT_EQ(fast.screen().cursor(), slow.screen().cursor()) << std::hex << uint32_t(c);
        for (int col = 0; col < 8; ++col) {
            const TermCell &a = fast.screen().buffer().row(0).cells[size_t(col)];
            const TermCell &b = slow.screen().buffer().row(0).cells[size_t(col)];
            ASSERT_TRUE(a.ch == b.ch && a.width == b.width && a.attrs == b.attrs)
                << std::hex << uint32_t(c) << " at " << col;
        }
        ASSERT_EQ(fast.screen().lineText(fast.screen().buffer().lineCount() - 2),
                  slow.screen().lineText(slow.screen().buffer().lineCount() - 2))
            << std::hex << uint32_t(c);
    }
}
