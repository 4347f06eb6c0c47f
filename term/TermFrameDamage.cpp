#include "term/TermFrameDamage.h"

#include <QHash>

#include <algorithm>
#include <functional>
#include <string_view>

namespace corvane::platform {

namespace {

// The fingerprint of a row drawn in part with newer lines: it matches no line.
constexpr size_t kMixedRow = ~size_t(0);

// Lines scrolled back from the bottom.
int scrollOffset(const TermScreen &screen, int64_t top)
{
    return int(screen.firstLine() + screen.buffer().scrollbackLines() - top);
}

} // namespace

size_t TermFrameDamage::rowFingerprint(const TermScreen &screen, int64_t top, int viewRow)
{
    const int64_t index = top - screen.firstLine() + viewRow;
    if (index < 0 || index >= screen.buffer().lineCount())
        return 0;
    const TermRow &row = screen.buffer().line(int(index));
    // Cells are plain bytes; the standard library's string hash is quick over them.
    auto hashOf = [](const void *data, size_t size) {
        return std::hash<std::string_view>{}(std::string_view(static_cast<const char *>(data), size));
    };
    // Past `used` a row holds only the blanks it was cleared with.
    const size_t used = std::min(size_t(std::max(row.used, 0)), row.cells.size());
    size_t hash = qHashMulti(hashOf(row.cells.data(), used * sizeof(TermCell)), used, row.cells.size());
    for (const auto &[col, marks] : row.marks)
        hash = qHashMulti(hash, col, hashOf(marks.data(), marks.size() * sizeof(char32_t)));
    return hash;
}

TermFrameDamage::Plan TermFrameDamage::frame(const View &view)
{
    const TermScreen &screen = *view.screen;
    const QSize cell = view.cell;
    const int count = screen.rows();
    const int64_t shift = view.top - m_top;
    const std::optional<CursorMark> &cursor = view.cursor;
    const auto rowRect = [&](int row) {
        return QRect(view.padding, view.padding + row * cell.height(), screen.cols() * cell.width(), cell.height());
    };
    const auto fingerprint = [&](int row) { return rowFingerprint(screen, view.top, row); };
    Plan plan;
    QRegion &region = plan.region;
    // The cells the cursor leaves and takes; two wide, as over a wide character.
    const auto cursorCell = [&](int row, int col) {
        return QRect(view.padding + col * cell.width(), view.padding + row * cell.height(), 2 * cell.width(),
                     cell.height())
            & rowRect(row);
    };
    const auto cursorCells = [&](int moved) {
        if (m_cursor && m_cursor->row - moved >= 0 && m_cursor->row - moved < count)
            region += cursorCell(m_cursor->row - moved, m_cursor->col);
        if (cursor)
            region += cursorCell(cursor->row, cursor->col);
    };
    if (m_stale || m_paintPending || screen.reverseScreen() != m_reverse || int(m_rows.size()) != count
        || std::abs(shift) >= count) {
        region = view.whole;
        m_rows.resize(size_t(count));
        m_paintedAhead.assign(size_t(count), 0);
        for (int row = 0; row < count; ++row)
            m_rows[size_t(row)] = fingerprint(row);
    } else if (shift != 0) {
        // The lines on view moved: what is already drawn moves with them, and only rows whose
        // text is not the one that moved there are drawn again. A screen row the screen did not
        // damage shows the line it showed at the last frame, drawn `shift` rows lower.
        const int offset = scrollOffset(screen, view.top);
        std::vector<size_t> fingerprints(static_cast<size_t>(count));
        for (int row = 0; row < count; ++row) {
            const int64_t from = row + shift;
            const bool same = from >= 0 && from < count && row >= offset && !screen.rowDamaged(row - offset)
                && !m_paintedAhead[size_t(from)];
            fingerprints[size_t(row)] = same ? m_rows[size_t(from)] : fingerprint(row);
        }
        // Rows at the bottom that show what was already drawn in their place (the blank row
        // under the newest line, a status line) stay out of the move, so they are not drawn again.
        int moving = count;
        if (!view.selection)
            while (moving > 0 && fingerprints[size_t(moving - 1)] == m_rows[size_t(moving - 1)])
                --moving;
        const QRect lines(view.padding, view.padding, screen.cols() * cell.width(), moving * cell.height());
        // Zoomed, a line is no whole number of pixels high: the moved lines are drawn again.
        if (moving > 0 && view.wholePixels) {
            plan.moved = lines;
            plan.dy = int(-shift) * cell.height();
        } else {
            region += lines;
        }
        for (int row = 0; row < moving; ++row) {
            const int64_t from = row + shift;
            if (from < 0 || from >= moving || m_rows[size_t(from)] != fingerprints[size_t(row)])
                region += rowRect(row);
        }
        m_rows = std::move(fingerprints);
        // The cursor drawn in a row that stayed is where it was.
        const bool cursorStayed = m_cursor && m_cursor->row >= moving;
        if (!cursorStayed || cursor != m_cursor)
            cursorCells(cursorStayed ? 0 : int(shift));
    } else {
        // Rows of the screen sit lower on the view while it is scrolled back; a row written again
        // with what it already showed is left alone.
        const int offset = scrollOffset(screen, view.top);
        for (int row = 0; row < count; ++row) {
            const bool damaged = row >= offset && screen.rowDamaged(row - offset);
            if (damaged || m_paintedAhead[size_t(row)]) {
                const size_t rowPrint = fingerprint(row);
                if (std::exchange(m_rows[size_t(row)], rowPrint) != rowPrint)
                    region += rowRect(row);
            }
        }
        if (cursor != m_cursor)
            cursorCells(0);
    }
    std::fill(m_paintedAhead.begin(), m_paintedAhead.end(), 0);
    m_stale = false;
    m_top = view.top;
    m_reverse = screen.reverseScreen();
    m_cursor = cursor;
    if (!region.isEmpty())
        m_paintPending = true;
    return plan;
}

void TermFrameDamage::painted(const View &view, const std::vector<Drawn> &rows)
{
    const TermScreen &screen = *view.screen;
    const int count = screen.rows();
    if (m_stale || int(m_rows.size()) != count || (view.top == m_top && !screen.hasDamage()))
        return;
    for (int row = 0; row < count; ++row) {
        const Drawn drawn = rows[size_t(row)];
        if (drawn == Drawn::nothing)
            continue;
        m_paintedAhead[size_t(row)] = 1;
        m_rows[size_t(row)] = drawn == Drawn::whole ? rowFingerprint(screen, view.top, row) : kMixedRow;
    }
}

} // namespace corvane::platform
