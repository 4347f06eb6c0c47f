#pragma once

#include "term/TermPackedRow.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace corvane::platform {

// A cell colour: the terminal's default, an index into the 256-colour palette, or 24-bit RGB.
class TermColor {
public:
    enum class Kind : uint8_t { Default, Indexed, Rgb };

    static constexpr TermColor standard() { return TermColor(0); }
    static constexpr TermColor indexed(uint8_t index) { return TermColor(kIndexed | index); }
    static constexpr TermColor rgb(uint8_t r, uint8_t g, uint8_t b)
    {
        return TermColor(kRgb | uint32_t(r) << 16 | uint32_t(g) << 8 | b);
    }

    constexpr Kind kind() const { return Kind(m_value >> 24); }
    constexpr uint8_t index() const { return uint8_t(m_value); }
    constexpr uint32_t rgbValue() const { return m_value & 0xFFFFFF; }
    constexpr bool operator==(const TermColor &) const = default;

private:
    static constexpr uint32_t kIndexed = uint32_t(Kind::Indexed) << 24;
    static constexpr uint32_t kRgb = uint32_t(Kind::Rgb) << 24;
    constexpr explicit TermColor(uint32_t value) : m_value(value) {}
    uint32_t m_value;
};

namespace TermAttr {
enum : uint16_t {
    Bold = 1 << 0,
    Italic = 1 << 1,
    Underline = 1 << 2,
    DoubleUnderline = 1 << 3,
    Reverse = 1 << 4,
    Strike = 1 << 5,
    Blink = 1 << 6,
    // The cell carries combining marks, kept beside the row.
    Combined = 1 << 7,
    Faint = 1 << 8,
    Concealed = 1 << 9,
};
}

struct TermCell {
    char32_t ch = 0; // 0 is an empty cell
    TermColor fg = TermColor::standard();
    TermColor bg = TermColor::standard();
    uint16_t link = 0; // 1-based index into the screen's link table, 0 for none
    uint16_t attrs : 14 = 0;
    uint16_t width : 2 = 1; // 2 for the first half of a wide character, 0 for its second half

    bool sameLook(const TermCell &other) const
    {
        return fg == other.fg && bg == other.bg && link == other.link
            && (attrs & ~TermAttr::Combined) == (other.attrs & ~TermAttr::Combined);
    }
    bool operator==(const TermCell &) const = default;
};

struct TermRow {
    std::vector<TermCell> cells;
    // Combining marks of the cells flagged Combined, by column.
    std::vector<std::pair<int, std::u32string>> marks;
    // No cell at or past this column was written since the row was cleared, so clearing and
    // trimming the row need not look there.
    int used = 0;
    // The text goes on in the next line: it was wrapped at the right margin, not broken.
    bool wrapped = false;
    // What a narrower screen no longer shows of the row, past its last column, with the marks
    // of those cells by their place in it: a wider screen shows it again. It goes with the row's
    // end, cleared or erased.
    std::vector<TermCell> beyond;
    std::vector<std::pair<int, std::u32string>> beyondMarks;
    int beyondAt = 0; // the column it left from

    const std::u32string *marksAt(int col) const;
    void setMarks(int col, std::u32string chars);
    void dropMarks(int fromCol, int toCol);
    void clear(int cols, const TermCell &blank);
    // To `cols` columns: the cells past them go beyond the edge (a wide character cut in half
    // whole, `blank` in its place), or come back from there, the row padded with `blank`.
    void fit(int cols, const TermCell &blank);
    void forgetBeyond();
};

struct TermPos {
    int row = 0;
    int col = 0;
    bool operator==(const TermPos &) const = default;
};

// Lines of one screen buffer: the scroll-back, packed, then the visible rows as cells. Both
// are rings, so a line scrolling off costs one packed row, never moving the screen.
class TermBuffer {
public:
    TermBuffer(int rows, int cols, int scrollback);

    int rows() const { return m_rows; }
    int cols() const { return m_cols; }
    int scrollbackLines() const { return m_historyCount; }
    int lineCount() const { return m_historyCount + m_rows; }
    // Lines that fell off the top of the scroll-back since the start: makes line numbers stable.
    int64_t droppedLines() const { return m_dropped; }

    TermRow &row(int r) { return m_screen[screenSlot(r)]; }
    const TermRow &row(int r) const { return m_screen[screenSlot(r)]; }
    // 0 is the oldest line of the scroll-back. A scroll-back line is unpacked on demand: the
    // reference holds until a few other scroll-back lines are read or the buffer changes.
    const TermRow &line(int index) const;
    bool wrapped(int index) const;
    void setWrapped(int index);

    // Rows [top, bottom) move up (n > 0) or down (n < 0); uncovered rows become blank.
    // Scrolling the whole screen up keeps the rows that leave it as scroll-back.
    void scroll(int top, int bottom, int n, const TermCell &blank);
    // New size; `keepRow` must stay on screen. Returns how far the content moved down.
    int resize(int rows, int cols, int keepRow, const TermCell &blank);
    void clearAll(const TermCell &blank);
    void dropScrollback();

private:
    // Every glyph looks its row up: a compare instead of a division.
    static size_t wrap(size_t at, size_t size) { return at < size ? at : at - size; }
    size_t screenSlot(int r) const { return wrap(m_screenHead + size_t(r), m_screen.size()); }
    size_t historySlot(int index) const { return wrap(m_historyHead + size_t(index), m_history.size()); }
    void pushHistory(const TermRow &row);
    // Screen rows in order from the first slot, so that rows can be added and removed at either end.
    void straighten();
    void forgetUnpacked() const;

    std::vector<TermRow> m_screen;
    size_t m_screenHead = 0;
    // Grows to the scroll-back's length, then the oldest line makes room for the newest.
    std::vector<TermPackedRow> m_history;
    size_t m_historyHead = 0;
    int m_historyCount = 0;
    TermPackedArena m_arena;
    // The last scroll-back lines read, by line number: painting and searching read a line a few
    // times in a row.
    struct Unpacked {
        int64_t number = -1;
        TermRow row;
    };
    mutable std::array<Unpacked, 4> m_unpacked;
    mutable size_t m_nextUnpacked = 0;
    int m_rows;
    int m_cols;
    int m_scrollback;
    int64_t m_dropped = 0;
};

// A stretch of the buffer in absolute line numbers, which stay put while lines scroll;
// the end column is exclusive.
struct TermSpan {
    int64_t startLine = 0;
    int startCol = 0;
    int64_t endLine = 0;
    int endCol = 0;

    bool isEmpty() const { return startLine == endLine && startCol >= endCol; }
    bool operator==(const TermSpan &) const = default;
};

enum class TermCursorShape : uint8_t { Block, Underline, Bar };
enum class TermMouseMode : uint8_t { None, Click, Drag, Move };

// The screen model: what the terminal shows, fed by the emulator's state callbacks.
class TermScreen {
public:
    static constexpr int kScrollbackLines = 5000;

    TermScreen(int rows, int cols);

    int rows() const { return m_primary.rows(); }
    int cols() const { return m_primary.cols(); }
    const TermBuffer &buffer() const { return *m_active; }
    bool altScreen() const { return m_active == &m_alt; }

    // What the state layer tells us.
    // Called for every character the program prints: the plain case is inline.
    void putGlyph(TermPos pos, const uint32_t *chars, int width)
    {
        // libvterm can restore a cursor saved before the screen shrank without clamping it.
        if (unsigned(pos.row) >= unsigned(rows()))
            return;
        TermRow &row = rowAt(pos.row);
        if (width == 1 && chars[1] == 0 && size_t(pos.col) < row.cells.size()) {
            TermCell &cell = row.cells[size_t(pos.col)];
            if (cell.width == 1 && !(cell.attrs & TermAttr::Combined)) {
                cell = m_pen;
                cell.ch = chars[0];
                cell.width = 1;
                cell.link = currentLink;
                row.used = std::max(row.used, pos.col + 1);
                damageRow(pos.row);
                // A line waiting to wrap waits no more once a character lands anywhere else;
                // libvterm's screen alignment fill reaches the margin and leaves the cursor.
                if (pos.col == 0 || pos.col + 2 >= int(row.cells.size()) || m_atMargin)
                    noteWrap(pos, 1);
                return;
            }
        }
        putGlyphSlow(row, pos, chars, width);
    }
    // Characters of known width, with or without marks, put in the pen along one row from where it
    // starts: the way around the state layer's callback for every character. The caller decodes
    // and keeps within the row; the row's bookkeeping (damage, wraps) is done once, as it goes.
    class TextWriter {
    public:
        ~TextWriter()
        {
            if (m_col != m_start)
                m_screen.textWritten(m_row, m_rowIndex, m_start, m_col, m_lastWidth);
        }
        TextWriter(const TextWriter &) = delete;
        TextWriter &operator=(const TextWriter &) = delete;

        // The column the next character goes to.
        int col() const { return m_col; }
        void putAscii(const char *bytes, size_t size);
        void putNarrow(char32_t ch);
        void putWide(char32_t ch);
        // A character with the combining marks after it: `chars` ends in 0.
        void putCombined(const uint32_t *chars, int width)
        {
            m_screen.placeGlyph(m_row, m_col, chars, width);
            m_col += width;
            m_lastWidth = width;
        }

    private:
        friend class TermScreen;
        TextWriter(TermScreen &screen, TermPos pos);
        // A cell that takes a character of width 1 by itself: not half of a wide one, no marks.
        static bool plain(const TermCell &cell) { return cell.width == 1 && !(cell.attrs & TermAttr::Combined); }
        // Stores the pen with `ch` into `cell` whole.
        void store(TermCell &cell, char32_t ch, int width) const;
        void putCareful(int col, char32_t ch, int width)
        {
            const uint32_t chars[2] = {uint32_t(ch), 0};
            m_screen.placeGlyph(m_row, col, chars, width);
        }

        TermScreen &m_screen;
        TermRow &m_row;
        TermCell *m_cells;
        // The pen as cells take it, as the two words a cell is in memory: a cell made field by
        // field and then copied whole stalls the processor, and text is written cell by cell.
        uint64_t m_penHead;
        uint64_t m_penTail;
        int m_rowIndex;
        int m_start;
        int m_col;
        int m_lastWidth = 1;
    };
    // Starts writing text at `pos`, which lies on the screen.
    TextWriter writeText(TermPos pos) { return TextWriter(*this, pos); }
    void erase(int startRow, int endRow, int startCol, int endCol);
    // False when the rectangle is not whole rows: the caller then moves and erases cells instead.
    bool scrollRect(int startRow, int endRow, int startCol, int endCol, int downward, int rightward);
    void moveRect(int destRow, int destCol, int srcRow, int srcCol, int rows, int cols);
    int resize(int rows, int cols);
    void setAltScreen(bool on);
    // Back to the initial state: empty screens, no scroll-back, default pen, cursor and modes.
    void reset();

    TermCell &pen() { return m_pen; }
    void resetPen();

    TermPos cursor() const { return m_cursor; }
    // Called for every piece of text: inline.
    void setCursor(TermPos pos)
    {
        leaveMarginUnlessAt(pos);
        m_cursor = {std::clamp(pos.row, 0, rows() - 1), std::clamp(pos.col, 0, cols() - 1)};
    }
    bool cursorVisible = true;
    bool cursorBlink = true;
    TermCursorShape cursorShape = TermCursorShape::Block;
    TermMouseMode mouseMode = TermMouseMode::None;
    // The whole screen shows in reverse video (DECSCNM).
    bool reverseScreen() const { return m_reverseScreen; }
    void setReverseScreen(bool on);
    // Forgets the scroll-back of the primary screen.
    void clearScrollback();

    // Links set by the running program; cells refer to them by index.
    uint16_t linkFor(std::string_view uri);
    const std::string &link(uint16_t index) const { return m_links[index - 1]; }
    uint16_t currentLink = 0;

    // Absolute number of the buffer's oldest line; a line's index is its number minus this.
    int64_t firstLine() const { return m_active->droppedLines(); }
    // Text of a line (scroll-back and screen) with, for each UTF-16 index, the column it came from.
    std::u16string lineText(int line, std::vector<int> *columns = nullptr) const;

    // Rows of the visible screen whose line changed since the last clearDamage(). Damage goes
    // with the line: when rows scroll off into the scroll-back, lines keep their numbers and each
    // row keeps the damage of the line it now shows, so a line that only moved up is not damaged.
    // Whatever else moves rows (scrolling within the screen, the alternate screen, resize, reset)
    // damages every row it moved.
    bool hasDamage() const { return m_hasDamage; }
    bool rowDamaged(int row) const { return size_t(row) < m_damaged.size() && m_damaged[size_t(row)]; }
    void clearDamage();

private:
    void damageRow(int row)
    {
        m_damaged[size_t(row)] = 1;
        m_hasDamage = true;
    }
    void damageRows(int from, int to);
    void damageAll() { damageRows(0, rows()); }
    void putGlyphSlow(TermRow &row, TermPos pos, const uint32_t *chars, int width);
    // The cells of a glyph of width 1 or 2 that lies on the row, mending the wide characters
    // it covers half of.
    void placeGlyph(TermRow &row, int col, const uint32_t *chars, int width);
    // Text went into columns [from, to) of a row, the last character `lastWidth` wide.
    void textWritten(TermRow &row, int rowIndex, int from, int to, int lastWidth);
    // Tells a line that wrapped at the margin from one that was broken by the program.
    void noteWrap(TermPos pos, int width);
    // At the margin the cursor waits until the next character wraps: on the last column, on the
    // one before after a wide character, or further left on a character with marks libvterm
    // counts as wide too. The cursor anywhere else means the next line is not a continuation.
    void leaveMarginUnlessAt(TermPos cursor)
    {
        if (m_atMargin && (*m_atMargin != lineNumber(cursor.row) || cursor.col < m_marginWaitCol))
            m_atMargin.reset();
    }
    int64_t lineNumber(int row) const { return firstLine() + m_active->scrollbackLines() + row; }
    TermCell blank() const;
    // Consecutive characters land on the same row: remember where it lives until rows move.
    TermRow &rowAt(int r)
    {
        if (r != m_rowCacheIndex) {
            m_rowCache = &m_active->row(r);
            m_rowCacheIndex = r;
        }
        return *m_rowCache;
    }
    void rowsMoved() { m_rowCacheIndex = -1; }

    TermBuffer m_primary;
    TermBuffer m_alt;
    TermBuffer *m_active = &m_primary;
    TermCell m_pen;
    TermPos m_cursor;
    TermRow *m_rowCache = nullptr;
    int m_rowCacheIndex = -1;
    // The line whose text just reached the right margin: the next character goes to the start
    // of the following line unless the cursor is moved first.
    std::optional<int64_t> m_atMargin;
    // The leftmost column where the cursor may wait on that line.
    int m_marginWaitCol = 0;
    std::vector<std::string> m_links;
    std::unordered_map<std::string, uint16_t> m_linkIndex;
    // One flag a visible row: bytes, not bits, so that marking one is a plain store.
    std::vector<uint8_t> m_damaged;
    bool m_hasDamage = false;
    bool m_reverseScreen = false;
};

inline TermScreen::TextWriter::TextWriter(TermScreen &screen, TermPos pos)
    : m_screen(screen)
    , m_row(screen.rowAt(pos.row))
    , m_cells(m_row.cells.data())
    , m_rowIndex(pos.row)
    , m_start(pos.col)
    , m_col(pos.col)
{
    // A cell in memory: character and foreground, then background, link, and the attributes
    // with the width in the top two bits (bit-fields are laid out from the lowest bit).
    static_assert(std::endian::native == std::endian::little && sizeof(TermCell) == 16 && offsetof(TermCell, ch) == 0
                  && offsetof(TermCell, fg) == 4 && offsetof(TermCell, bg) == 8 && offsetof(TermCell, link) == 12);
    // Read field by field, as renditions write them.
    const TermCell &pen = screen.m_pen;
    m_penHead = uint64_t(std::bit_cast<uint32_t>(pen.fg)) << 32;
    m_penTail = std::bit_cast<uint32_t>(pen.bg) | uint64_t(screen.currentLink) << 32 | uint64_t(pen.attrs) << 48;
}

inline void TermScreen::TextWriter::store(TermCell &cell, char32_t ch, int width) const
{
    const uint64_t head = m_penHead | ch;
    const uint64_t tail = m_penTail | uint64_t(width) << 62;
    std::memcpy(static_cast<void *>(&cell), &head, sizeof head);
    std::memcpy(reinterpret_cast<char *>(&cell) + sizeof head, &tail, sizeof tail);
}

inline void TermScreen::TextWriter::putAscii(const char *bytes, size_t size)
{
    TermCell *cells = m_cells + m_col;
    for (size_t i = 0; i < size; ++i) {
        const auto ch = static_cast<unsigned char>(bytes[i]);
        if (plain(cells[i])) [[likely]]
            store(cells[i], ch, 1);
        else
            putCareful(m_col + int(i), ch, 1);
    }
    m_col += int(size);
    m_lastWidth = 1;
}

inline void TermScreen::TextWriter::putNarrow(char32_t ch)
{
    TermCell &cell = m_cells[m_col];
    if (plain(cell)) [[likely]]
        store(cell, ch, 1);
    else
        putCareful(m_col, ch, 1);
    ++m_col;
    m_lastWidth = 1;
}

inline void TermScreen::TextWriter::putWide(char32_t ch)
{
    TermCell *cells = m_cells + m_col;
    if (plain(cells[0]) && plain(cells[1])) [[likely]] {
        store(cells[0], ch, 2);
        store(cells[1], 0, 0);
    } else {
        putCareful(m_col, ch, 2);
    }
    m_col += 2;
    m_lastWidth = 2;
}

} // namespace corvane::platform
