#include "term/TermScreen.h"

#include <algorithm>

namespace corvane::platform {

namespace {

bool isEmpty(const TermCell &cell)
{
    return cell.ch == 0 && cell.width == 1 && cell.attrs == 0 && cell.link == 0 && cell.bg == TermColor::standard();
}

void appendUtf16(std::u16string &out, char32_t c)
{
    if (c < 0x10000) {
        out.push_back(char16_t(c));
    } else {
        c -= 0x10000;
        out.push_back(char16_t(0xD800 + (c >> 10)));
        out.push_back(char16_t(0xDC00 + (c & 0x3FF)));
    }
}

// Copies n cells between rows (possibly the same row, overlapping), combining marks included.
void copyCells(TermRow &dst, int dstCol, const TermRow &src, int srcCol, int n)
{
    std::vector<std::pair<int, std::u32string>> moved;
    for (const auto &[col, chars] : src.marks)
        if (col >= srcCol && col < srcCol + n)
            moved.emplace_back(col - srcCol + dstCol, chars);
    const auto from = src.cells.begin() + srcCol;
    if (&dst != &src || dstCol < srcCol)
        std::copy(from, from + n, dst.cells.begin() + dstCol);
    else
        std::copy_backward(from, from + n, dst.cells.begin() + dstCol + n);
    dst.dropMarks(dstCol, dstCol + n);
    for (auto &mark : moved)
        dst.marks.push_back(std::move(mark));
    dst.used = std::max(dst.used, dstCol + n);
}

} // namespace

const std::u32string *TermRow::marksAt(int col) const
{
    for (const auto &[c, chars] : marks)
        if (c == col)
            return &chars;
    return nullptr;
}

void TermRow::setMarks(int col, std::u32string chars)
{
    dropMarks(col, col + 1);
    marks.emplace_back(col, std::move(chars));
}

void TermRow::dropMarks(int fromCol, int toCol)
{
    if (marks.empty())
        return;
    std::erase_if(marks, [&](const auto &mark) { return mark.first >= fromCol && mark.first < toCol; });
}

void TermRow::clear(int cols, const TermCell &blank)
{
    if (isEmpty(blank) && used < int(cells.size())) {
        // Only the written part needs blanking: a scrolled line is usually short.
        std::fill(cells.begin(), cells.begin() + used, blank);
        cells.resize(cols, blank);
    } else {
        cells.assign(cols, blank);
    }
    marks.clear();
    used = isEmpty(blank) ? 0 : cols;
    wrapped = false;
    forgetBeyond();
}

void TermRow::forgetBeyond()
{
    beyond.clear();
    beyondMarks.clear();
}

void TermRow::fit(int cols, const TermCell &blank)
{
    // The whole line first: what waits beyond the edge comes back where it left, unless the row
    // was written there since, which took its place.
    if (!beyond.empty()) {
        if (used <= beyondAt) {
            cells.resize(size_t(beyondAt));
            for (auto &[col, chars] : beyondMarks)
                marks.emplace_back(col + beyondAt, std::move(chars));
            cells.insert(cells.end(), beyond.begin(), beyond.end());
            used = int(cells.size());
        }
        forgetBeyond();
    }
    if (int(cells.size()) > cols) {
        // A wide character whose second half would be cut goes beyond whole.
        const int from = cols > 0 && cells[size_t(cols - 1)].width == 2 ? cols - 1 : cols;
        beyond.assign(cells.begin() + from, cells.end());
        // Trailing blanks beyond the edge show nothing when they come back.
        while (!beyond.empty() && isEmpty(beyond.back()))
            beyond.pop_back();
        for (const auto &[col, chars] : marks)
            if (col >= from && col - from < int(beyond.size()))
                beyondMarks.emplace_back(col - from, chars);
        dropMarks(from, INT32_MAX);
        beyondAt = from;
        cells.resize(size_t(from));
        used = std::min(used, from);
    }
    cells.resize(size_t(cols), blank);
}

TermBuffer::TermBuffer(int rows, int cols, int scrollback)
    : m_screen(size_t(rows)), m_rows(rows), m_cols(cols), m_scrollback(scrollback)
{
    for (auto &row : m_screen)
        row.clear(cols, TermCell{});
}

const TermRow &TermBuffer::line(int index) const
{
    if (index >= m_historyCount)
        return row(index - m_historyCount);
    const int64_t number = m_dropped + index;
    for (const auto &unpacked : m_unpacked)
        if (unpacked.number == number)
            return unpacked.row;
    Unpacked &unpacked = m_unpacked[m_nextUnpacked];
    m_nextUnpacked = (m_nextUnpacked + 1) % m_unpacked.size();
    m_history[historySlot(index)].unpack(unpacked.row);
    unpacked.number = number;
    return unpacked.row;
}

bool TermBuffer::wrapped(int index) const
{
    return index >= m_historyCount ? row(index - m_historyCount).wrapped : m_history[historySlot(index)].wrapped();
}

void TermBuffer::setWrapped(int index)
{
    if (index >= m_historyCount) {
        row(index - m_historyCount).wrapped = true;
        return;
    }
    m_history[historySlot(index)].setWrapped();
    for (auto &unpacked : m_unpacked)
        if (unpacked.number == m_dropped + index)
            unpacked.row.wrapped = true;
}

void TermBuffer::forgetUnpacked() const
{
    for (auto &unpacked : m_unpacked)
        unpacked.number = -1;
}

void TermBuffer::pushHistory(const TermRow &row)
{
    if (m_scrollback == 0) {
        ++m_dropped;
        return;
    }
    // One room to pack in for every buffer on the thread: with many terminals taking turns, a
    // line is packed in room still warm from the last line any of them packed.
    thread_local TermPackedRow::Scratch scratch;
    TermPackedRow packed;
    if (row.beyond.empty()) {
        packed = TermPackedRow::pack(row, scratch, m_arena);
    } else {
        // The scroll-back keeps the whole line, what lay beyond the edge included.
        TermRow whole = row;
        whole.fit(int(row.cells.size() + row.beyond.size()), TermCell{});
        packed = TermPackedRow::pack(whole, scratch, m_arena);
    }
    if (m_historyCount < int(m_history.size())) {
        m_history[historySlot(m_historyCount++)] = std::move(packed);
    } else if (int(m_history.size()) < m_scrollback) {
        // Only a full ring has turned, so the oldest line is still in the first slot.
        if (m_history.size() == m_history.capacity())
            m_history.reserve(std::min(size_t(m_scrollback), std::max<size_t>(64, m_history.size() * 2)));
        m_history.push_back(std::move(packed));
        ++m_historyCount;
    } else {
        m_history[m_historyHead].release(m_arena);
        m_history[m_historyHead] = std::move(packed);
        m_historyHead = wrap(m_historyHead + 1, m_history.size());
        ++m_dropped;
    }
}

void TermBuffer::straighten()
{
    std::rotate(m_screen.begin(), m_screen.begin() + ptrdiff_t(m_screenHead), m_screen.end());
    m_screenHead = 0;
}

void TermBuffer::scroll(int top, int bottom, int n, const TermCell &blank)
{
    const int height = bottom - top;
    n = std::clamp(n, -height, height);
    if (n > 0 && top == 0 && m_scrollback > 0) {
        // Rows leaving the top become scroll-back; rows below the region stay where they are.
        for (int i = 0; i < n; ++i) {
            pushHistory(row(0));
            m_screenHead = screenSlot(1);
            row(m_rows - 1).clear(m_cols, blank);
            for (int r = m_rows - 1; r >= bottom; --r)
                std::swap(row(r), row(r - 1));
        }
        return;
    }
    if (n > 0) {
        for (int r = top; r < bottom - n; ++r)
            std::swap(row(r), row(r + n));
        for (int r = bottom - n; r < bottom; ++r)
            row(r).clear(m_cols, blank);
    } else if (n < 0) {
        const int m = -n;
        for (int r = bottom - 1; r >= top + m; --r)
            std::swap(row(r), row(r - m));
        for (int r = top; r < top + m; ++r)
            row(r).clear(m_cols, blank);
    }
}

int TermBuffer::resize(int rows, int cols, int keepRow, const TermCell &blank)
{
    straighten();
    int delta = 0;
    if (rows < m_rows) {
        // Rows above the kept one go to the scroll-back; blank rows below it go away.
        const int push = std::max(0, keepRow - rows + 1);
        for (int i = 0; i < push; ++i)
            pushHistory(m_screen[size_t(i)]);
        m_screen.erase(m_screen.begin(), m_screen.begin() + push);
        m_screen.resize(size_t(rows));
        delta = -push;
    } else if (rows > m_rows) {
        // The newest scroll-back lines come back onto the screen above it.
        const int pull = std::min(m_historyCount, rows - m_rows);
        m_screen.insert(m_screen.begin(), size_t(pull), TermRow{});
        for (int i = 0; i < pull; ++i) {
            TermPackedRow &packed = m_history[historySlot(m_historyCount - pull + i)];
            packed.unpack(m_screen[size_t(i)]);
            packed.release(m_arena);
        }
        m_historyCount -= pull;
        forgetUnpacked();
        delta = pull;
        m_screen.resize(size_t(rows));
        for (int r = m_rows + pull; r < rows; ++r)
            m_screen[size_t(r)].clear(cols, blank);
    }
    m_rows = rows;
    m_cols = cols;
    // Nothing of a row is lost by a narrower screen: what no longer fits waits beyond the edge.
    for (int r = 0; r < m_rows; ++r) {
        TermRow &line = row(r);
        if (int(line.cells.size()) == cols)
            continue;
        line.fit(cols, blank);
        if (!isEmpty(blank))
            line.used = cols;
    }
    return delta;
}

void TermBuffer::dropScrollback()
{
    m_dropped += m_historyCount;
    std::vector<TermPackedRow>().swap(m_history);
    m_arena = TermPackedArena();
    m_historyHead = 0;
    m_historyCount = 0;
    forgetUnpacked();
}

void TermBuffer::clearAll(const TermCell &blank)
{
    for (auto &row : m_screen)
        row.clear(m_cols, blank);
}

TermScreen::TermScreen(int rows, int cols)
    : m_primary(rows, cols, kScrollbackLines), m_alt(rows, cols, 0), m_damaged(size_t(rows), 1), m_hasDamage(true)
{
}

void TermScreen::damageRows(int from, int to)
{
    from = std::max(from, 0);
    to = std::min(to, rows());
    if (from >= to)
        return;
    std::fill(m_damaged.begin() + from, m_damaged.begin() + to, uint8_t(1));
    m_hasDamage = true;
}

void TermScreen::clearDamage()
{
    if (!m_hasDamage)
        return;
    std::fill(m_damaged.begin(), m_damaged.end(), uint8_t(0));
    m_hasDamage = false;
}

TermCell TermScreen::blank() const
{
    // Erased cells keep the pen's colours, as programs that paint backgrounds expect.
    TermCell cell;
    cell.fg = m_pen.fg;
    cell.bg = m_pen.bg;
    return cell;
}

void TermScreen::resetPen()
{
    m_pen = TermCell{};
}

void TermScreen::putGlyphSlow(TermRow &row, TermPos pos, const uint32_t *chars, int width)
{
    if (pos.col < 0 || pos.col >= int(row.cells.size())) {
        // Left of the row, where a control printed backwards took libvterm's cursor, a character
        // shows nowhere, and the line it printed on no longer waits to wrap.
        if (pos.col < 0)
            m_atMargin.reset();
        return;
    }
    // A combining mark with nothing before it comes with no width: it takes a cell of its own.
    const int cells = std::clamp(width, 1, 2);
    placeGlyph(row, pos.col, chars, cells);
    damageRow(pos.row);
    noteWrap(pos, std::max(width, cells));
    // A C1 control read from UTF-8 comes with a width of -1: libvterm prints it and moves its
    // cursor back a column, which it tells of only where the whole write ends elsewhere than it
    // began. A line that reached the margin waits to wrap no more once the cursor leaves it.
    if (width < 0)
        leaveMarginUnlessAt({pos.row, pos.col + width});
}

void TermScreen::placeGlyph(TermRow &row, int col, const uint32_t *chars, int width)
{
    const int cols = int(row.cells.size());
    auto &cells = row.cells;
    // Overwriting half of a wide character leaves no orphaned half behind.
    if (cells[col].width == 0 && col > 0 && cells[col - 1].width == 2)
        cells[col - 1] = blank();
    const int last = col + std::min(width, cols - col) - 1;
    if (cells[last].width == 2 && last + 1 < cols)
        cells[last + 1] = blank();

    TermCell cell = m_pen;
    cell.ch = chars[0];
    cell.width = uint8_t(width);
    cell.link = currentLink;
    if (chars[0] != 0 && chars[1] != 0) {
        std::u32string marks;
        for (int i = 1; chars[i] != 0; ++i)
            marks.push_back(chars[i]);
        cell.attrs |= TermAttr::Combined;
        row.setMarks(col, std::move(marks));
    } else if (cells[col].attrs & TermAttr::Combined) {
        row.dropMarks(col, col + 1);
    }
    cells[col] = cell;
    row.used = std::max(row.used, std::min(cols, col + width));
    if (width == 2 && col + 1 < cols) {
        TermCell tail = cell;
        tail.ch = 0;
        tail.width = 0;
        tail.attrs &= ~TermAttr::Combined;
        cells[col + 1] = tail;
        row.dropMarks(col + 1, col + 2);
    }
}

void TermScreen::textWritten(TermRow &row, int rowIndex, int from, int to, int lastWidth)
{
    row.used = std::max(row.used, to);
    damageRow(rowIndex);
    if (!m_atMargin && to < cols() - 1)
        return; // most text: no line to go on with, nowhere near the margin
    // The first character may go on with a line that wrapped, the last may reach the margin:
    // what lies between changes nothing.
    noteWrap({rowIndex, from}, 1);
    noteWrap({rowIndex, to - lastWidth}, lastWidth);
}

void TermScreen::noteWrap(TermPos pos, int width)
{
    // Most text lies away from the margin, with no line waiting to go on: nothing to note.
    const bool reaches = pos.col + width >= cols() - 1;
    if (!m_atMargin && !reaches)
        return;
    const int64_t number = lineNumber(pos.row);
    if (pos.col == 0 && m_atMargin && *m_atMargin + 1 == number) {
        const int index = int(*m_atMargin - firstLine());
        if (index >= 0 && index < m_active->lineCount())
            m_active->setWrapped(index);
    }
    // Within one column of the margin: a wide character that does not fit wraps from there.
    // The cursor waits after the character, or on it when it takes the last column.
    if (reaches) {
        m_atMargin = number;
        m_marginWaitCol = std::min(cols() - 2, pos.col + width >= cols() ? pos.col : pos.col + width);
    } else {
        m_atMargin.reset();
    }
}

void TermScreen::erase(int startRow, int endRow, int startCol, int endCol)
{
    const TermCell empty = blank();
    startCol = std::max(startCol, 0);
    for (int r = std::max(startRow, 0); r < std::min(endRow, rows()); ++r) {
        auto &row = rowAt(r);
        const int end = std::min(endCol, int(row.cells.size()));
        if (startCol >= end)
            continue;
        // A wide character cut by either edge goes whole.
        const int from = startCol > 0 && row.cells[size_t(startCol - 1)].width == 2 ? startCol - 1 : startCol;
        const int to = end < int(row.cells.size()) && row.cells[size_t(end)].width == 0 ? end + 1 : end;
        std::fill(row.cells.begin() + from, row.cells.begin() + to, empty);
        row.dropMarks(from, to);
        // Erased to its end, the row has nothing beyond the edge either.
        if (endCol >= int(row.cells.size()))
            row.forgetBeyond();
        damageRow(r);
        if (!isEmpty(empty))
            row.used = std::max(row.used, to);
    }
}

bool TermScreen::scrollRect(int startRow, int endRow, int startCol, int endCol, int downward, int rightward)
{
    if (rightward != 0 || startCol != 0 || endCol != cols())
        return false;
    startRow = std::max(startRow, 0);
    endRow = std::min(endRow, rows());
    if (startRow >= endRow)
        return true;
    rowsMoved();
    const int64_t topLine = lineNumber(0);
    m_active->scroll(startRow, endRow, downward, blank());
    // Rows that went up into the scroll-back moved every line of the screen: each row keeps
    // the damage of the line it now shows, so that a line shown unchanged is not looked at again.
    if (const int64_t pushed = lineNumber(0) - topLine; pushed > 0) {
        // Rows above `moved` show the lines that were `pushed` rows lower; the rest are new blank
        // rows, or rows under the scrolled region that stayed while their line numbers moved.
        const int moved = int(std::max<int64_t>(0, endRow - pushed));
        for (int r = 0; r < moved; ++r)
            m_damaged[size_t(r)] = m_damaged[size_t(r + pushed)];
        damageRows(moved, rows());
    } else {
        damageRows(startRow, endRow);
    }
    return true;
}

void TermScreen::moveRect(int destRow, int destCol, int srcRow, int srcCol, int rows, int cols)
{
    // Only what lies on the screen moves.
    rows = std::min(rows, this->rows() - std::max(destRow, srcRow));
    cols = std::min(cols, this->cols() - std::max(destCol, srcCol));
    if (rows <= 0 || cols <= 0 || std::min({destRow, srcRow, destCol, srcCol}) < 0)
        return;
    const TermCell empty = blank();
    auto moveRow = [&](int r) {
        TermRow &row = rowAt(destRow + r);
        copyCells(row, destCol, rowAt(srcRow + r), srcCol, cols);
        // Wide characters cut by either edge lose both halves.
        auto &cells = row.cells;
        const int last = destCol + cols - 1;
        if (destCol > 0 && cells[size_t(destCol - 1)].width == 2)
            cells[size_t(destCol - 1)] = empty;
        if (cells[size_t(destCol)].width == 0)
            cells[size_t(destCol)] = empty;
        if (cells[size_t(last)].width == 2)
            cells[size_t(last)] = empty;
        if (last + 1 < int(cells.size()) && cells[size_t(last + 1)].width == 0)
            cells[size_t(last + 1)] = empty;
        damageRow(destRow + r);
    };
    if (destRow <= srcRow) {
        for (int r = 0; r < rows; ++r)
            moveRow(r);
    } else {
        for (int r = rows - 1; r >= 0; --r)
            moveRow(r);
    }
}

int TermScreen::resize(int rows, int cols)
{
    m_atMargin.reset();
    rowsMoved();
    TermBuffer &other = altScreen() ? m_primary : m_alt;
    const int delta = m_active->resize(rows, cols, m_cursor.row, blank());
    // The hidden primary screen keeps its last rows; the hidden alternate one is cleared on entry anyway.
    other.resize(rows, cols, &other == &m_primary ? other.rows() - 1 : 0, TermCell{});
    m_cursor.row = std::clamp(m_cursor.row + delta, 0, rows - 1);
    m_cursor.col = std::clamp(m_cursor.col, 0, cols - 1);
    m_damaged.assign(size_t(rows), 1);
    m_hasDamage = true;
    return delta;
}

void TermScreen::setAltScreen(bool on)
{
    if (on == altScreen())
        return;
    m_atMargin.reset();
    rowsMoved();
    if (on)
        m_alt.clearAll(blank());
    m_active = on ? &m_alt : &m_primary;
    damageAll();
}

void TermScreen::reset()
{
    const int r = rows();
    const int c = cols();
    rowsMoved();
    m_primary = TermBuffer(r, c, kScrollbackLines);
    m_alt = TermBuffer(r, c, 0);
    m_active = &m_primary;
    resetPen();
    m_cursor = {};
    cursorVisible = true;
    cursorBlink = true;
    cursorShape = TermCursorShape::Block;
    mouseMode = TermMouseMode::None;
    m_reverseScreen = false;
    m_links.clear();
    m_linkIndex.clear();
    currentLink = 0;
    m_atMargin.reset();
    damageAll();
}

void TermScreen::setReverseScreen(bool on)
{
    if (on == m_reverseScreen)
        return;
    m_reverseScreen = on;
    damageAll();
}

void TermScreen::clearScrollback()
{
    rowsMoved();
    m_primary.dropScrollback();
}

uint16_t TermScreen::linkFor(std::string_view uri)
{
    std::string key(uri);
    if (auto found = m_linkIndex.find(key); found != m_linkIndex.end())
        return found->second;
    if (m_links.size() >= 0xFFFF)
        return 0;
    m_links.push_back(key);
    const auto index = uint16_t(m_links.size());
    m_linkIndex.emplace(std::move(key), index);
    return index;
}

std::u16string TermScreen::lineText(int line, std::vector<int> *columns) const
{
    const TermRow &row = m_active->line(line);
    int end = int(row.cells.size());
    while (end > 0 && row.cells[end - 1].ch == 0)
        --end;
    std::u16string text;
    text.reserve(end);
    for (int col = 0; col < end; ++col) {
        const TermCell &cell = row.cells[col];
        if (cell.width == 0)
            continue;
        const auto before = text.size();
        appendUtf16(text, cell.ch == 0 ? U' ' : cell.ch);
        if (cell.attrs & TermAttr::Combined)
            if (const auto *marks = row.marksAt(col))
                for (char32_t mark : *marks)
                    appendUtf16(text, mark);
        if (columns)
            columns->insert(columns->end(), text.size() - before, col);
    }
    return text;
}

} // namespace corvane::platform
