#include "term/TermEngine.h"

#include "term/TermRendition.h"
#include "term/TermUtf8.h"

#include <vterm.h>

#include <algorithm>
#include <charconv>
#include <string>

namespace corvane::platform {

namespace {

TermColor fromVTerm(const VTermColor &color)
{
    if (VTERM_COLOR_IS_DEFAULT_FG(&color) || VTERM_COLOR_IS_DEFAULT_BG(&color))
        return TermColor::standard();
    if (VTERM_COLOR_IS_INDEXED(&color))
        return TermColor::indexed(color.indexed.idx);
    return TermColor::rgb(color.rgb.red, color.rgb.green, color.rgb.blue);
}

uint16_t withBit(uint16_t attrs, uint16_t bit, bool on)
{
    return on ? (attrs | bit) : (attrs & ~bit);
}

// Whether an ASCII character is followed by one that may join it.
bool marksAfterAscii(std::string_view run)
{
    for (size_t i = 1; i < run.size(); ++i)
        if (static_cast<unsigned char>(run[i]) >= 0x80 && static_cast<unsigned char>(run[i - 1]) < 0x80
            && !TermUtf8::knownLength(run.substr(i)))
            return true;
    return false;
}

} // namespace

struct TermEngine::Callbacks {
    static TermEngine &self(void *user) { return *static_cast<TermEngine *>(user); }

    static int putglyph(VTermGlyphInfo *info, VTermPos pos, void *user)
    {
        self(user).m_repeatable = info->width > 0;
        self(user).m_lastGlyphAt = TermPos{pos.row, pos.col};
        self(user).m_lastGlyphWidth = info->width;
        if (self(user).m_reprinting)
            return 1; // already in the screen
        self(user).m_screen.putGlyph({pos.row, pos.col}, info->chars, info->width);
        return 1;
    }
    static int movecursor(VTermPos pos, VTermPos, int, void *user)
    {
        // Where a character is printed again the screen's cursor is already right, and a move
        // there would end the line's wait to go on in the next one.
        if (self(user).m_reprinting)
            return 1;
        self(user).m_screen.setCursor({pos.row, pos.col});
        return 1;
    }
    static int scrollrect(VTermRect rect, int downward, int rightward, void *user)
    {
        return self(user).m_screen.scrollRect(rect.start_row, rect.end_row, rect.start_col, rect.end_col, downward,
                                              rightward);
    }
    static int moverect(VTermRect dest, VTermRect src, void *user)
    {
        self(user).m_screen.moveRect(dest.start_row, dest.start_col, src.start_row, src.start_col,
                                     dest.end_row - dest.start_row, dest.end_col - dest.start_col);
        return 1;
    }
    static int erase(VTermRect rect, int, void *user)
    {
        self(user).m_screen.erase(rect.start_row, rect.end_row, rect.start_col, rect.end_col);
        return 1;
    }
    static int initpen(void *user)
    {
        self(user).m_screen.resetPen();
        self(user).m_vtermPen = self(user).m_screen.pen();
        return 1;
    }
    static int setpenattr(VTermAttr attr, VTermValue *val, void *user)
    {
        TermCell &pen = self(user).m_screen.pen();
        switch (attr) {
        case VTERM_ATTR_BOLD: pen.attrs = withBit(pen.attrs, TermAttr::Bold, val->boolean); break;
        case VTERM_ATTR_ITALIC: pen.attrs = withBit(pen.attrs, TermAttr::Italic, val->boolean); break;
        case VTERM_ATTR_UNDERLINE:
            pen.attrs = withBit(pen.attrs, TermAttr::Underline,
                                val->number == VTERM_UNDERLINE_SINGLE || val->number == VTERM_UNDERLINE_CURLY);
            pen.attrs = withBit(pen.attrs, TermAttr::DoubleUnderline, val->number == VTERM_UNDERLINE_DOUBLE);
            break;
        case VTERM_ATTR_BLINK: pen.attrs = withBit(pen.attrs, TermAttr::Blink, val->boolean); break;
        case VTERM_ATTR_REVERSE: pen.attrs = withBit(pen.attrs, TermAttr::Reverse, val->boolean); break;
        case VTERM_ATTR_STRIKE: pen.attrs = withBit(pen.attrs, TermAttr::Strike, val->boolean); break;
        case VTERM_ATTR_FOREGROUND: pen.fg = fromVTerm(val->color); break;
        case VTERM_ATTR_BACKGROUND: pen.bg = fromVTerm(val->color); break;
        default: return 0;
        }
        self(user).m_vtermPen = pen;
        return 1;
    }
    static int settermprop(VTermProp prop, VTermValue *val, void *user)
    {
        TermScreen &screen = self(user).m_screen;
        switch (prop) {
        case VTERM_PROP_CURSORVISIBLE: screen.cursorVisible = val->boolean; break;
        case VTERM_PROP_CURSORBLINK: screen.cursorBlink = val->boolean; break;
        case VTERM_PROP_ALTSCREEN: screen.setAltScreen(val->boolean); break;
        case VTERM_PROP_CURSORSHAPE:
            screen.cursorShape = val->number == VTERM_PROP_CURSORSHAPE_UNDERLINE ? TermCursorShape::Underline
                : val->number == VTERM_PROP_CURSORSHAPE_BAR_LEFT                 ? TermCursorShape::Bar
                                                                                 : TermCursorShape::Block;
            break;
        case VTERM_PROP_MOUSE: screen.mouseMode = TermMouseMode(val->number); break;
        case VTERM_PROP_REVERSE: screen.setReverseScreen(val->boolean); break;
        default: return 0; // titles and the like are not shown
        }
        return 1;
    }
    static int bell(void *user)
    {
        if (self(user).bell)
            self(user).bell();
        return 1;
    }
    static int resize(int rows, int cols, VTermPos *delta, void *user)
    {
        delta->row = self(user).m_screen.resize(rows, cols);
        return 1;
    }
    static int setlineinfo(int, const VTermLineInfo *, const VTermLineInfo *, void *) { return 1; }

    static int osc(const char *command, size_t length, void *user)
    {
        return self(user).handleOsc(std::string_view(command, length));
    }
    static int csi(const char *leader, const long args[], int count, const char *, char command, void *user)
    {
        return self(user).handleCsi(leader, args, count, command);
    }
    static void output(const char *bytes, size_t length, void *user)
    {
        self(user).send(QByteArray(bytes, qsizetype(length)));
    }

    static constexpr VTermStateCallbacks state{putglyph,   movecursor,  scrollrect, moverect, erase,      initpen,
                                               setpenattr, settermprop, bell,       resize,   setlineinfo};
    static constexpr VTermParserCallbacks fallbacks{nullptr, nullptr, nullptr, csi, osc, nullptr, nullptr};
};

TermEngine::TermEngine(int rows, int cols)
    : m_screen(rows, cols), m_vt(vterm_new(rows, cols)), m_state(vterm_obtain_state(m_vt))
{
    vterm_set_utf8(m_vt, 1);
    vterm_output_set_callback(m_vt, &Callbacks::output, this);
    vterm_state_set_callbacks(m_state, &Callbacks::state, this);
    vterm_state_set_unrecognised_fallbacks(m_state, &Callbacks::fallbacks, this);
    vterm_state_reset(m_state, 1);
    saveResetCursor();
}

TermEngine::~TermEngine()
{
    vterm_free(m_vt);
}

void TermEngine::feed(const char *data, qsizetype size)
{
    m_scanner.feed(std::string_view(data, size_t(size)), *this);
    // libvterm is told of a cursor moved past it only once something else reaches it: a call
    // that brings one line of text touches none of its state. Until then the cursor is ours;
    // otherwise libvterm's, which moves without telling on setting scroll margins.
    const TermPos pos = m_movedCursor ? *m_movedCursor : vtermCursor();
    if (pos != m_screen.cursor())
        m_screen.setCursor(pos);
    if (changed)
        changed();
}

// What libvterm 0.1.4 gets wrong, mended here or in the scanner in front of it:
// - a sequence with more than 16 parameters overflows its parameter array, and "ESC NUL \"
//   inside a string makes it read before its buffer (the scanner drops or strips them);
// - it drops an OSC or DCS string, and turns a UTF-8 character into U+FFFD, when a write cuts
//   it in two (the scanner holds such tails until the rest arrives);
// - it prints APC, PM and SOS strings (the scanner swallows them);
// - scroll margins beyond the screen make it move memory by a negative size: they are
//   clamped to the screen, and dropped when nothing is left of them;
// - it restores a cursor saved before the screen shrank without clamping it: the cursor is
//   put back on the screen right after;
// - it reads "CSI s" as setting left and right margins even when that mode is off, and
//   ignores "CSI u": both save and restore the cursor here unless the mode is on;
// - it knows neither faint nor concealed text, and reads "38:2::r:g:b" (an empty colour space)
//   as "38:2:r:g:b" shifted by one: both are handled with the rendition here; a colour that
//   ends the parameters with no form after it reads one left over from an earlier sequence:
//   it is given an empty one;
// - it drops a combining mark that comes in a later write than the character on the last
//   column: it is given that character again with the mark;
// - erasing the line or characters at the pending wrap keeps the wrap pending, where xterm
//   ends it;
// - it ignores "CSI 3 J" (erase the scroll-back);
// - its saved cursor starts zeroed, and a restore with nothing saved (or nothing since a
//   reset) sets a pen of black on black: the reset state is saved at every reset, so such a
//   restore goes to the top-left corner with the default pen, as in xterm;
// - it reads a parameter of 2^31 - 1 as one left out: an erase of that many characters
//   erases one, a line erase with that selector erases to the end of the line, where xterm
//   erases to the end and ignores the selector;
// - it sets or resets only the first mode a sequence names ("CSI ? 1000 ; 1006 h" would leave
//   mouse reports in the old format): each mode goes to it in a sequence of its own;
// - it homes the cursor on setting scroll margins without telling the screen;
// - its callback for every printed character caps throughput: printable ASCII, and the UTF-8
//   characters whose width is certain, go straight into the screen while nothing makes it
//   print otherwise (charsets, insert mode, margins), wrapping at the right margin as it
//   would: the wait to wrap on the last column (or on the one before after a wide character)
//   is followed here, and so is what keeps it (a line feed that scrolls) or ends it (a move,
//   erasing). Carriage returns and line feeds, scrolling the region followed here, go straight
//   in as well, and so do cursor moves, which libvterm would only clamp to the screen. Before
//   anything else reaches libvterm, it prints the last such character again, which tells it
//   the character to join a combining mark to or to repeat and leaves it waiting to wrap where
//   the text did, and is moved to the cursor;
// - a repeat (REP) with nothing printed before it, or after a mark of no width, repeats
//   forever: it is dropped.
void TermEngine::write(std::string_view bytes)
{
    // The screen prints and erases in its own pen, yet libvterm is told it before every write,
    // text included. Telling it is a control sequence, which brings back onto the row a cursor
    // that a C1 control printed at the first column left off it: told any later than the text
    // after the pen, it would move the cursor where the program's own sequence had not.
    syncPen();
    syncCursor();
    vterm_input_write(m_vt, bytes.data(), bytes.size());
}

TermPos TermEngine::vtermCursor() const
{
    VTermPos pos;
    vterm_state_get_cursorpos(m_state, &pos);
    return {pos.row, pos.col};
}

void TermEngine::syncCursor()
{
    if (!m_movedCursor)
        return;
    const TermPos pos = *std::exchange(m_movedCursor, std::nullopt);
    const bool wrap = std::exchange(m_pendingWrap, false);
    const auto moveTo = [](char *at, TermPos to) {
        *at++ = '\x1b';
        *at++ = '[';
        at = std::to_chars(at, at + 12, to.row + 1).ptr;
        *at++ = ';';
        at = std::to_chars(at, at + 12, to.col + 1).ptr;
        *at++ = 'H';
        return at;
    };
    // libvterm prints the last character again, in its place (the screen has it already):
    // it then knows the character that a combining mark joins or a repeat (REP) repeats, and
    // on the margin it waits to wrap, as it would have. Line breaks and moves after it leave
    // the cursor elsewhere, or end the wait, where libvterm is moved to next. Only text leaves
    // a wrap pending, and nothing after it that keeps it moves the cursor: the printed
    // character always leaves libvterm waiting where the screen is.
    char bytes[64];
    char *at = bytes;
    bool placed = false;
    if (const std::optional<TermPos> last = std::exchange(m_lastTextAt, std::nullopt)) {
        at = moveTo(at, *last);
        at = std::copy_n(m_lastText.begin(), m_lastTextSize, at);
        const bool atMargin = last->col + m_lastTextWidth >= m_screen.cols();
        const TermPos after = atMargin ? *last : TermPos{last->row, last->col + m_lastTextWidth};
        placed = after == pos && wrap == (atMargin && m_autowrap);
    }
    if (!placed)
        at = moveTo(at, pos);
    m_reprinting = true;
    vterm_input_write(m_vt, bytes, size_t(at - bytes));
    m_reprinting = false;
}

void TermEngine::pass(std::string_view bytes)
{
    write(bytes);
}

inline bool TermEngine::printsAsGiven() const
{
    return m_asciiCharset && !m_shifted && !m_singleShift && !m_insertMode && !m_originMode && !m_leftRightMode
        && !m_doubleWidthLines;
}

inline bool TermEngine::fastPathOpen() const
{
    return m_fastText && printsAsGiven();
}

inline std::optional<TermPos> TermEngine::fastCursor() const
{
    const TermPos at = m_movedCursor ? *m_movedCursor : vtermCursor();
    if (unsigned(at.row) >= unsigned(m_screen.rows()) || unsigned(at.col) >= unsigned(m_screen.cols()))
        return std::nullopt;
    return at;
}

inline std::optional<bool> TermEngine::pendingWrap(TermPos cursor) const
{
    if (m_movedCursor)
        return m_pendingWrap;
    // libvterm waits to wrap on a character it printed that reaches the margin: one on the
    // last column, a wide one on the column before, or one with marks it counts as wide too,
    // further left.
    const bool onWideGlyph = m_lastGlyphAt == cursor && cursor.col + m_lastGlyphWidth >= m_screen.cols();
    if (cursor.col < m_screen.cols() - 2 && !onWideGlyph)
        return false;
    return std::nullopt;
}

int TermEngine::lineFeed(int row)
{
    const int bottom = m_scrollBottom ? m_scrollBottom : m_screen.rows();
    if (row == bottom - 1)
        m_screen.scrollRect(m_scrollTop, bottom, 0, m_screen.cols(), 1, 0);
    else if (row < m_screen.rows() - 1)
        ++row;
    return row;
}

size_t TermEngine::joinMarksAtMargin(std::string_view run)
{
    // The last character ends on the last column (libvterm may print off the screen, or a mark
    // alone: neither is a character here), and libvterm is to read it as given. Text written
    // straight into the screen tells libvterm its last character only when something else
    // reaches it.
    const std::optional<TermPos> last = m_lastTextAt ? m_lastTextAt : m_lastGlyphAt;
    const int width = m_lastTextAt ? m_lastTextWidth : m_lastGlyphWidth;
    if (static_cast<unsigned char>(run[0]) < 0x80 || !last || width < 1 || last->col + width != m_screen.cols()
        || last->col < 0 || unsigned(last->row) >= unsigned(m_screen.rows()) || !printsAsGiven() || m_brokenUtf8)
        return 0;
    // The characters libvterm may join: those whose width is not known here.
    const char *const from = run.data();
    const char *const end = from + run.size();
    const char *to = from;
    while (to != end && static_cast<unsigned char>(*to) >= 0x80) {
        const TermUtf8::Char c = TermUtf8::read(to, end);
        if (c.length == 0 || c.width != 0)
            break;
        to += c.length;
    }
    const TermPos at = *last;
    if (to == from || (m_movedCursor ? *m_movedCursor : vtermCursor()) != at)
        return 0;
    const TermRow &row = m_screen.buffer().row(at.row);
    const TermCell &cell = row.cells[size_t(at.col)];
    if (cell.ch == 0 || cell.width != width)
        return 0;
    // The character again, with its marks, then the new ones, all in one write.
    std::string bytes = "\x1b[" + std::to_string(at.row + 1) + ';' + std::to_string(at.col + 1) + 'H';
    TermUtf8::append(bytes, cell.ch);
    if (const std::u32string *marks = cell.attrs & TermAttr::Combined ? row.marksAt(at.col) : nullptr)
        for (const char32_t mark : *marks)
            TermUtf8::append(bytes, mark);
    bytes.append(from, to);
    write(bytes);
    return size_t(to - from);
}

bool TermEngine::text(std::string_view run)
{
    // On a screen narrower than three columns every character lies at the margin and a wide
    // one fits nowhere: libvterm reads such a run whole, as handing it over a character at a
    // time would not give it the same wraps.
    // libvterm's reader may be left inside a character cut at the end of a run, holding that
    // state in one of two readers (G0's or its UTF-8 one) chosen by the first byte of what it
    // reads in one go: such text goes to it as it came.
    if (!fastPathOpen() || m_brokenUtf8 || m_screen.cols() < 3 || (m_g0Designated && marksAfterAscii(run))
        || TermUtf8::endsInsideCharacter(run)) {
        const size_t joined = joinMarksAtMargin(run);
        m_singleShift = false;
        m_brokenUtf8 = m_brokenUtf8 || !TermUtf8::isValid(run);
        if (joined == 0)
            return false;
        if (joined < run.size())
            write(run.substr(joined));
        return true;
    }
    const char *at = run.data();
    const char *const end = at + run.size();
    while (at != end) {
        at = putStraight(at, end);
        if (at != end)
            at = handOver(at, end);
    }
    return true;
}

namespace {

// The length of the diacritical marks from `at` on, when no other mark, nor anything whose
// width is not known here, follows them: libvterm would join that too. Else 0.
size_t diacriticsAt(const char *at, const char *end)
{
    const char *p = at;
    while (TermUtf8::isDiacritic(p, end))
        p += 2;
    if (p == at || (p != end && static_cast<unsigned char>(*p) >= 0x80 && TermUtf8::read(p, end).width == 0))
        return 0;
    return size_t(p - at);
}

// Whether the character at `at` goes straight into the screen: its width is known here and no
// mark after it may join it but diacritical ones, all in `maxLength` bytes.
bool takesStraight(const char *at, const char *end, size_t maxLength)
{
    size_t length = 1;
    if (static_cast<unsigned char>(*at) >= 0x80) {
        const TermUtf8::Char c = TermUtf8::read(at, end);
        if (c.width == 0)
            return false;
        length = c.length;
    }
    const char *after = at + length;
    if (after == end || static_cast<unsigned char>(*after) < 0x80 || TermUtf8::read(after, end).width != 0)
        return true;
    const size_t marks = diacriticsAt(after, end);
    return marks != 0 && length + marks <= maxLength;
}

} // namespace

const char *TermEngine::putStraight(const char *from, const char *end)
{
    const int cols = m_screen.cols();
    const std::optional<TermPos> cursor = fastCursor();
    if (!cursor)
        return from;
    const std::optional<bool> known = pendingWrap(*cursor);
    if (!known)
        return from;
    TermPos pos = *cursor;
    // libvterm's wait to wrap at `pos`, which only a character ends.
    bool waiting = *known;
    // The next character goes to the start of the next line: it waits to wrap, or is a wide
    // one that does not fit before the margin, which wraps even with autowrap off.
    bool wrapNext = waiting;
    const char *at = from;
    size_t lastLength = 0;
    int lastWidth = 1;
    TermPos lastAt;
    // Where libvterm must take over, or where the row or the text ends.
    enum class Stop { Done, Mark, Wide };
    while (at != end) {
        if (wrapNext) {
            // Only for a character written here: libvterm wraps by itself for one it takes.
            if (!takesStraight(at, end, kMaxGlyph))
                break;
            pos = {lineFeed(pos.row), 0};
            wrapNext = waiting = false;
        }
        const char *const rowFrom = at;
        Stop stop = Stop::Done;
        int col;
        {
            TermScreen::TextWriter row = m_screen.writeText(pos);
            const auto putAscii = [&](size_t size) {
                if (size == 0)
                    return;
                row.putAscii(at, size);
                at += size;
                lastLength = 1;
                lastWidth = 1;
            };
            // The character at `at`, of `length` bytes, with the diacritical marks after it;
            // false leaves it to libvterm, as any other mark.
            const auto putCombined = [&](char32_t ch, size_t length, int width) {
                const size_t marks = diacriticsAt(at + length, end);
                if (marks == 0 || length + marks > kMaxGlyph)
                    return false;
                uint32_t chars[kMaxGlyph / 2 + 2] = {uint32_t(ch)};
                size_t count = 1;
                for (const char *mark = at + length; mark != at + length + marks; mark += 2)
                    chars[count++] = uint32_t(mark[0] & 0x1F) << 6 | uint32_t(mark[1] & 0x3F);
                row.putCombined(chars, width);
                at += length + marks;
                lastLength = length + marks;
                lastWidth = width;
                return true;
            };
            // Fills the row up to and including its last column.
            const auto put = [&] {
                while (at != end && row.col() < cols) {
                    TermUtf8::Char c;
                    if (static_cast<unsigned char>(*at) < 0x80) {
                        const size_t ascii = TermUtf8::asciiPrefix(
                            std::string_view(at, std::min(size_t(end - at), size_t(cols - row.col()))));
                        const char *after = at + ascii;
                        if (after == end || static_cast<unsigned char>(*after) < 0x80) {
                            putAscii(ascii);
                            continue;
                        }
                        c = TermUtf8::read(after, end);
                        // libvterm joins a mark to the character before it only when it reads both in
                        // one go: the last ASCII character waits for it.
                        putAscii(ascii - (c.width == 0));
                        if (c.width == 0) {
                            if (!putCombined(static_cast<unsigned char>(*at), 1, 1))
                                return Stop::Mark;
                            continue;
                        }
                    } else {
                        c = TermUtf8::read(at, end);
                        if (c.width == 0)
                            return Stop::Mark;
                    }
                    // Characters beyond ASCII, each read once: `c` is the one at `at`.
                    while (true) {
                        if (c.width > cols - row.col())
                            return row.col() == cols ? Stop::Done : Stop::Wide;
                        const char *after = at + c.length;
                        TermUtf8::Char next;
                        if (after != end && static_cast<unsigned char>(*after) >= 0x80) {
                            next = TermUtf8::read(after, end);
                            if (next.width == 0) {
                                if (!putCombined(c.ch, c.length, c.width))
                                    return Stop::Mark;
                                break;
                            }
                        }
                        if (c.width == 1)
                            row.putNarrow(c.ch);
                        else
                            row.putWide(c.ch);
                        at = after;
                        lastLength = c.length;
                        lastWidth = c.width;
                        if (next.length == 0)
                            break;
                        c = next;
                    }
                }
                return Stop::Done;
            };
            stop = put();
            col = row.col();
        }
        if (at != rowFrom) {
            lastAt = {pos.row, col - lastWidth};
            // On the margin the cursor stays on the last character, waiting to wrap when
            // autowrap is on, else for the next one to take its place.
            waiting = col == cols && m_autowrap;
            pos.col = col == cols ? col - lastWidth : col;
        }
        if (stop == Stop::Mark)
            break;
        wrapNext = waiting || stop == Stop::Wide;
    }
    if (lastLength)
        moved(pos, waiting, lastAt, std::string_view(at - lastLength, lastLength), lastWidth);
    return at;
}

const char *TermEngine::handOver(const char *from, const char *end)
{
    // Text written straight into the screen stops before a mark only where the run starts.
    if (const size_t joined = joinMarksAtMargin(std::string_view(from, size_t(end - from))))
        return from + joined;
    const auto notUtf8 = [&] {
        m_brokenUtf8 = true;
        write(std::string_view(from, size_t(end - from)));
        return end;
    };
    const char *to = from + 1;
    if (static_cast<unsigned char>(*from) >= 0x80) {
        const size_t length = TermUtf8::read(from, end).length;
        if (length == 0)
            return notUtf8();
        to = from + length;
    }
    while (to != end && static_cast<unsigned char>(*to) >= 0x80) {
        const TermUtf8::Char c = TermUtf8::read(to, end);
        if (c.length == 0)
            return notUtf8();
        if (c.width)
            break;
        to += c.length;
    }
    write(std::string_view(from, size_t(to - from)));
    return to;
}

inline void TermEngine::moved(TermPos cursor, bool wrap, TermPos lastAt, std::string_view last, int width)
{
    std::copy(last.begin(), last.end(), m_lastText.begin());
    m_lastTextSize = uint8_t(last.size());
    m_lastTextWidth = uint8_t(width);
    m_lastTextAt = lastAt;
    // libvterm tells of the cursor once the text is written, and only when it moved.
    const TermPos from = m_movedCursor ? *m_movedCursor : vtermCursor();
    m_movedCursor = cursor;
    m_pendingWrap = wrap;
    if (cursor != from)
        m_screen.setCursor(cursor);
}

bool TermEngine::lineBreak(char control)
{
    if (!fastPathOpen() || m_brokenUtf8 || m_newlineMode)
        return false;
    const std::optional<TermPos> at = fastCursor();
    const std::optional<bool> wrap = at ? pendingWrap(*at) : std::nullopt;
    if (!wrap)
        return false;
    const TermPos to = control == '\r' ? TermPos{at->row, 0} : TermPos{lineFeed(at->row), at->col};
    // Only a move ends a wait to wrap: a line feed at the bottom of the region keeps it.
    m_pendingWrap = *wrap && to == *at;
    m_movedCursor = to;
    if (to != *at)
        m_screen.setCursor(to);
    return true;
}

TermScanner::Action TermEngine::control(const TermCsi &csi)
{
    using Action = TermScanner::Action;
    if (csi.leader || csi.intermediate) {
        if (csi.leader == '?' && (csi.final == 'h' || csi.final == 'l') && !csi.intermediate) {
            setModes(csi);
            return Action::Handled;
        }
        if (csi.intermediate == '!' && csi.final == 'p' && !csi.leader) {
            // A soft reset ends left and right margins. libvterm's leaves the insert and origin
            // modes as they were (as it does the line-feed mode), so what the fast path knows
            // of them stays true.
            write(csi.bytes);
            return Action::Handled;
        }
        return Action::Pass;
    }
    const bool bare = csi.count == 1 && csi.params[0] == TermCsi::kMissing;
    switch (csi.final) {
    case 'm': setGraphicRendition(csi); return Action::Handled;
    case 'A':
    case 'B':
    case 'C':
    case 'D':
    case 'E':
    case 'F':
    case 'G':
    case 'H':
    case 'f':
    case '`':
    case 'a':
    case 'd':
    case 'e': return moveCursor(csi) ? Action::Handled : Action::Pass;
    case 'K':
    case 'X': eraseInLine(csi); return Action::Handled;
    case 'b':
        if (m_repeatable || m_lastTextAt)
            write(csi.bytes);
        return Action::Handled;
    case 'h':
    case 'l': setModes(csi); return Action::Handled;
    case 'r': setMargins(csi); return Action::Handled;
    case 's':
        if (m_leftRightMode) {
            if (bare || csi.count > 2)
                return Action::Pass;
            setMargins(csi);
        } else {
            if (!bare)
                return Action::Drop;
            write("\x1b"
                  "7");
        }
        return Action::Handled;
    case 'u':
        if (!bare)
            return Action::Pass;
        write("\x1b"
              "8");
        keepCursorOnScreen();
        return Action::Handled;
    case 'J':
        if (csi.param(0, 0) != 3)
            return Action::Pass;
        write(csi.bytes);
        m_screen.clearScrollback();
        return Action::Handled;
    case 't':
        // A size the terminal had while the replayed output was printed. A program's own ask
        // to size the window, live, is left to the window.
        if (m_replaying && csi.param(0, 0) == 8 && csi.count == 3 && csi.param(1, 0) > 0 && csi.param(2, 0) > 0) {
            resize(csi.param(1, 0), csi.param(2, 0));
            return Action::Handled;
        }
        return Action::Pass;
    default: return Action::Pass;
    }
}

bool TermEngine::moveCursor(const TermCsi &csi)
{
    // Origin mode, margins and double-width lines bound the cursor otherwise; libvterm reads
    // a parameter the scanner capped in full.
    if (!fastPathOpen() || m_brokenUtf8 || csi.subParams || csi.param(0, 0) >= TermCsi::kMaxValue
        || csi.param(1, 0) >= TermCsi::kMaxValue)
        return false;
    const std::optional<TermPos> at = fastCursor();
    if (!at)
        return false;
    const int count = std::max(csi.param(0, 1), 1);
    const int place = csi.param(0, 1) - 1;
    TermPos to = *at;
    switch (csi.final) {
    case 'A': to.row -= count; break;
    case 'B':
    case 'e': to.row += count; break;
    case 'C':
    case 'a': to.col += count; break;
    case 'D': to.col -= count; break;
    case 'E': to = {at->row + count, 0}; break;
    case 'F': to = {at->row - count, 0}; break;
    case 'G':
    case '`': to.col = place; break;
    case 'd': to.row = place; break;
    default: to = {place, csi.param(1, 1) - 1}; break; // 'H', 'f'
    }
    to = {std::clamp(to.row, 0, m_screen.rows() - 1), std::clamp(to.col, 0, m_screen.cols() - 1)};
    // libvterm tells of the move only when the cursor goes elsewhere. The pending wrap a move
    // ends is ended in libvterm when it is told of the cursor.
    if (to != *at)
        m_screen.setCursor(to);
    m_movedCursor = to;
    m_pendingWrap = false;
    return true;
}

void TermEngine::escape(std::string_view sequence)
{
    // Programs designate ASCII to G0 at every reset of their attributes. In UTF-8, G0 holds
    // ASCII already; once designated, libvterm reads G0 with a decoder that stops at the first
    // byte past ASCII, and a combining mark after an ASCII letter on the last column then
    // takes a cell of its own on the next line. Designating it again changes nothing else.
    if (sequence == "\x1b(B" && m_asciiCharset && !m_g0Designated)
        return;
    // Text written straight into the screen is printed again first, and stays the one to repeat.
    const bool repeatable = m_repeatable || m_lastTextAt;
    write(sequence);
    if (sequence.size() == 1) {
        m_shifted = sequence[0] == 0x0E; // SO shifts out, SI back in
        return;
    }
    if (sequence.size() == 2) {
        switch (sequence[1]) {
        case 'c':
            forgetModes();
            saveResetCursor();
            break;
        case '8': keepCursorOnScreen(); break;
        case 'N':
        case 'O': m_singleShift = true; break;
        case 'n':
        case 'o': m_shifted = true; break;
        default: break;
        }
        return;
    }
    // libvterm acts on no escape with more than one intermediate byte.
    if (sequence.size() != 3)
        return;
    const char intermediate = sequence[1];
    const char final = sequence.back();
    if (intermediate == '(') {
        m_asciiCharset = final == 'B';
        m_g0Designated = true;
    } else if (intermediate == '#' && final == '8') {
        // The alignment pattern prints its "E"s without making one the character to repeat.
        m_repeatable = repeatable;
    } else if (intermediate == '#' && final != '5') {
        m_doubleWidthLines = true; // until a reset: lines keep their width otherwise
    }
}

void TermEngine::forgetModes()
{
    m_leftRightMode = false;
    m_originMode = false;
    m_insertMode = false;
    m_asciiCharset = true;
    m_g0Designated = false;
    m_shifted = false;
    m_singleShift = false;
    m_doubleWidthLines = false;
    m_newlineMode = false;
    forgetScrollRegion();
    m_autowrap = true;
    m_movedCursor.reset();
    m_pendingWrap = false;
    m_lastTextAt.reset();
    m_lastTextSize = 0;
    m_lastGlyphAt.reset();
    m_repeatable = false;
}

void TermEngine::setMargins(const TermCsi &csi)
{
    // Parameters past the first two are left out, as libvterm does. A bottom (or right) margin
    // left out or 0 is the screen's edge: libvterm is told none, so that the margin follows the
    // edge when the screen grows (it reads 0 as no region at all).
    const int limit = csi.final == 'r' ? m_screen.rows() : m_screen.cols();
    const int first = std::max(1, csi.param(0, 1));
    const bool toEdge = csi.param(1, 0) == 0;
    const int last = toEdge ? limit : std::min(csi.params[1], limit);
    if (first >= last)
        return;
    if (toEdge)
        write("\x1b[" + std::to_string(first) + csi.final);
    else if (csi.params[1] <= limit && csi.count <= 2)
        write(csi.bytes);
    else
        write(("\x1b[" + std::to_string(first) + ';' + std::to_string(last) + csi.final));
    if (csi.final == 'r') {
        // A region reaching the last row grows and shrinks with the screen, as in libvterm,
        // when it was given as all rows or with no bottom.
        m_scrollTop = first - 1;
        m_scrollBottom = toEdge || (first == 1 && last == limit) ? 0 : last;
    }
}

void TermEngine::syncPen()
{
    const TermCell &pen = m_screen.pen();
    constexpr uint16_t known = TermRendition::kLibvtermAttrs;
    if (pen.fg == m_vtermPen.fg && pen.bg == m_vtermPen.bg && (pen.attrs & known) == (m_vtermPen.attrs & known))
        return;
    // Built in a string kept from one to the next: the pen is told often.
    TermRendition::describe(pen, m_penSequence);
    vterm_input_write(m_vt, m_penSequence.data(), m_penSequence.size());
}

void TermEngine::setGraphicRendition(const TermCsi &csi)
{
    // libvterm ends every control sequence by bringing the cursor into the scroll region in
    // origin mode, and into half the row on a double-width line: it must see those.
    if (!m_originMode && !m_doubleWidthLines && TermRendition::apply(csi, m_screen.pen()))
        return;
    syncPen();
    const TermRendition::ForLibvterm rendition = TermRendition::forLibvterm(csi, m_screen.pen().attrs);
    // The pen does not depend on the cursor: text written past libvterm may stay untold.
    const std::string_view bytes = rendition.bytes.empty() ? csi.bytes : std::string_view(rendition.bytes);
    vterm_input_write(m_vt, bytes.data(), bytes.size());
    // libvterm sets the bits it knows of; faint and concealed are ours alone.
    constexpr uint16_t ours = TermAttr::Faint | TermAttr::Concealed;
    m_screen.pen().attrs = (m_screen.pen().attrs & ~ours) | rendition.ourAttrs;
}

void TermEngine::setModes(const TermCsi &csi)
{
    const bool set = csi.final == 'h';
    const bool dec = csi.leader == '?';
    for (int i = 0; i < csi.count; ++i) {
        const int mode = csi.params[size_t(i)];
        if (mode == TermCsi::kMissing)
            continue;
        if (csi.count == 1)
            write(csi.bytes);
        else
            write("\x1b[" + std::string(dec ? "?" : "") + std::to_string(mode) + csi.final);
        if (dec) {
            if (mode == 69)
                m_leftRightMode = set;
            if (mode == 6)
                m_originMode = set;
            if (mode == 7)
                m_autowrap = set;
        } else {
            if (mode == 4)
                m_insertMode = set;
            if (mode == 20)
                m_newlineMode = set;
        }
    }
    if (dec && !set)
        keepCursorOnScreen();
}

void TermEngine::keepCursorOnScreen()
{
    VTermPos pos;
    vterm_state_get_cursorpos(m_state, &pos);
    const int rows = m_screen.rows();
    const int cols = m_screen.cols();
    if (pos.row < rows && pos.col < cols)
        return;
    write("\x1b[" + std::to_string(std::min(pos.row, rows - 1) + 1) + ';'
          + std::to_string(std::min(pos.col, cols - 1) + 1) + 'H');
}

void TermEngine::eraseInLine(const TermCsi &csi)
{
    // A line erase with a selector xterm does not know does nothing there, wait to wrap
    // included.
    if (csi.final == 'K' && csi.param(0, 0) > 2)
        return;
    // Where a wait to wrap is known here, erasing is all libvterm would do besides keeping it:
    // the screen erases without it, as libvterm would have, and the wait ends, so text may
    // stay untold. libvterm reads a count in full, 2^31 - 1 as a parameter left out (one
    // character): a count the scanner capped reaches past any line, and is given capped.
    const std::optional<TermPos> at = fastCursor();
    if (!fastPathOpen() || !at || !pendingWrap(*at)) {
        const bool capped = csi.final == 'X' && csi.param(0, 0) >= TermCsi::kMaxValue;
        write(capped ? "\x1b[" + std::to_string(TermCsi::kMaxValue) + 'X' : std::string(csi.bytes));
        endPendingWrap();
        return;
    }
    m_pendingWrap = false;
    const int cols = m_screen.cols();
    int from = at->col;
    int to = cols;
    if (csi.final == 'X') {
        to = std::min(at->col + std::max(csi.param(0, 1), 1), cols);
    } else {
        switch (csi.param(0, 0)) {
        case 0: break;
        case 1:
            from = 0;
            to = at->col + 1;
            break;
        case 2: from = 0; break;
        default: return;
        }
    }
    m_screen.erase(at->row, at->row + 1, from, to);
}

void TermEngine::saveResetCursor()
{
    // Straight to libvterm: its cursor, pen and ours all stand as the reset left them.
    vterm_input_write(m_vt,
                      "\x1b"
                      "7",
                      2);
}

void TermEngine::endPendingWrap()
{
    // A move to the column the cursor is on ends a pending wrap and nothing else. The wrap
    // waits on the last column, or on a wide character just before it.
    VTermPos pos;
    vterm_state_get_cursorpos(m_state, &pos);
    if (pos.col >= m_screen.cols() - 2)
        write("\x1b[" + std::to_string(pos.col + 1) + 'G');
}

void TermEngine::reset()
{
    m_scanner.reset();
    // libvterm keeps the last character it printed through a reset, to join a mark to: it is
    // told of text written straight into the screen first, as before a reset in the output.
    syncCursor();
    forgetModes();
    vterm_state_reset(m_state, 1);
    saveResetCursor();
    m_screen.reset();
    if (changed)
        changed();
}

void TermEngine::resize(int rows, int cols)
{
    rows = std::min(rows, kMaxSide);
    cols = std::min(cols, kMaxSide);
    if (rows < 1 || cols < 1 || (rows == m_screen.rows() && cols == m_screen.cols()))
        return;
    const bool fewerRows = rows < m_screen.rows();
    syncCursor();
    vterm_set_size(m_vt, rows, cols);
    // The screen's lines may move: the last character is no longer known to be where it was.
    m_lastGlyphAt.reset();
    if (fewerRows) {
        forgetScrollRegion();
        // libvterm keeps scroll margins that may now lie past the bottom, where its next
        // scroll moves memory by a negative size: back to the whole screen, cursor in place.
        VTermPos pos;
        vterm_state_get_cursorpos(m_state, &pos);
        write("\x1b[r\x1b[" + std::to_string(pos.row + 1) + ';' + std::to_string(pos.col + 1) + 'H');
    }
    if (changed)
        changed();
}

void TermEngine::send(const QByteArray &bytes)
{
    if (m_batching)
        m_batch += bytes;
    else if (output)
        output(bytes);
}

template <typename Produce>
void TermEngine::sendOnce(Produce produce)
{
    m_batching = true;
    produce();
    m_batching = false;
    const QByteArray whole = std::exchange(m_batch, {});
    if (!whole.isEmpty() && output)
        output(whole);
}

void TermEngine::press(const TermKeyStroke &stroke)
{
    sendOnce([&] {
        if (stroke.key != VTERM_KEY_NONE)
            vterm_keyboard_key(m_vt, stroke.key, stroke.mod);
        for (char32_t c : stroke.chars)
            vterm_keyboard_unichar(m_vt, c, stroke.mod);
    });
}

void TermEngine::paste(const QString &text)
{
    QByteArray bytes = text.toUtf8();
    bytes.replace("\r\n", "\r").replace('\n', '\r');
    // A pasted end marker would let the rest of the paste run as typed commands.
    bytes.replace("\x1b[201~", "");
    sendOnce([&] {
        vterm_keyboard_start_paste(m_vt);
        m_batch += bytes;
        vterm_keyboard_end_paste(m_vt);
    });
}

void TermEngine::mouseMove(int row, int col, VTermModifier mod)
{
    if (m_screen.mouseMode == TermMouseMode::None)
        return;
    vterm_mouse_move(m_vt, row, col, mod);
}

void TermEngine::mouseButton(int button, bool pressed, VTermModifier mod)
{
    // libvterm reports buttons even when no program asked for the mouse.
    if (m_screen.mouseMode == TermMouseMode::None)
        return;
    vterm_mouse_button(m_vt, button, pressed, mod);
}

void TermEngine::focusIn()
{
    vterm_state_focus_in(m_state);
}

void TermEngine::focusOut()
{
    vterm_state_focus_out(m_state);
}

bool TermEngine::handleOsc(std::string_view command)
{
    const auto separator = command.find(';');
    if (separator == std::string_view::npos)
        return false;
    const std::string_view code = command.substr(0, separator);
    const std::string_view rest = command.substr(separator + 1);

    if (code == "8") {
        // Hyperlink: "8;params;uri", an empty uri ends it.
        const auto uriStart = rest.find(';');
        if (uriStart == std::string_view::npos)
            return false;
        const std::string_view uri = rest.substr(uriStart + 1);
        m_screen.currentLink = uri.empty() ? 0 : m_screen.linkFor(uri);
        return true;
    }
    if (code == "52") {
        // Clipboard: "52;targets;base64". Reading the clipboard is never answered.
        const auto dataStart = rest.find(';');
        if (dataStart == std::string_view::npos)
            return false;
        const std::string_view data = rest.substr(dataStart + 1);
        if (data == "?" || data.empty())
            return true;
        auto decoded = QByteArray::fromBase64Encoding(QByteArray(data.data(), qsizetype(data.size())),
                                                      QByteArray::AbortOnBase64DecodingErrors);
        if (decoded && clipboardWrite)
            clipboardWrite(*decoded);
        return true;
    }
    if (const std::optional<QList<QByteArray>> answers = m_replies.answerOsc(code, rest)) {
        for (const QByteArray &answer : *answers)
            send(answer);
        return true;
    }
    return false;
}

bool TermEngine::handleCsi(const char *leader, const long args[], int count, char command)
{
    const std::optional<QByteArray> answer = m_replies.answerCsi(
        leader ? std::string_view(leader) : std::string_view(), command,
        count < 1 ? std::nullopt : std::optional<long>(CSI_ARG(args[0])), m_screen.rows(), m_screen.cols());
    if (answer)
        send(*answer);
    return answer.has_value();
}

} // namespace corvane::platform
