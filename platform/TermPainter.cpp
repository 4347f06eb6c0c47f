/*
 * Paints one frame of a terminal screen on a fixed grid of whole-pixel cells, whose size setFont()
 * derives from the font. paint() fills the background, then goes row by row through cell
 * backgrounds, selection, text that needs shaping and line decorations. Plain ASCII is only
 * collected on the way and drawn in batches after the last row, so it lies over the decorations.
 * The cursor comes last, because a block cursor covers its cell and draws the character again.
 */
#include "platform/TermPainter.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>

#include <cmath>

namespace corvane::platform {

namespace {

QRgb resolve(TermColor color, QRgb standard, const TermPalette &palette)
{
    switch (color.kind()) {
    case TermColor::Kind::Indexed: return palette.indexed[color.index()];
    // Full alpha lets the value compare equal to the same opaque colour from the palette, which
    // run merging and batching depend on.
    case TermColor::Kind::Rgb: return 0xFF000000 | color.rgbValue();
    case TermColor::Kind::Default: break;
    }
    return standard;
}

// Glyphs of one colour and face, gathered over the whole frame and drawn in one call.
struct GlyphBatch {
    QRgb color;
    int face;
    QList<quint32> glyphs;
    QList<QPointF> positions;
};

} // namespace

TermPainter::TermPainter()
{
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
}

// 0 is plain, 1 bold, 2 italic and 3 both, the same bits setFont() uses to fill m_faces.
int TermPainter::faceOf(const TermCell &cell)
{
    return (cell.attrs & TermAttr::Bold ? 1 : 0) + (cell.attrs & TermAttr::Italic ? 2 : 0);
}

void TermPainter::setFont(const QFont &font)
{
    for (int i = 0; i < 4; ++i) {
        Face &face = m_faces[i];
        face.font = font;
        face.font.setBold(i & 1);
        face.font.setItalic(i & 2);
        // Each glyph is placed at its own cell, so pair spacing must not shift it.
        face.font.setKerning(false);
        face.raw = QRawFont::fromFont(face.font);
        QString ascii;
        for (char c = ' '; c <= '~'; ++c)
            ascii += QLatin1Char(c);
        // Looked up once for space to "~", so that paint() can find a glyph by subtracting the
        // space from the character.
        const QList<quint32> indexes = face.raw.glyphIndexesForString(ascii);
        // A font that yields fewer indexes than expected must not be read past its list.
        for (int c = 0; c < int(face.ascii.size()) && c < indexes.size(); ++c)
            face.ascii[c] = indexes[c];
    }
    // All four faces share the cell of the font as given. Rounding up turns an advance of 8.4 into
    // 9 pixels, and the minimum of 1 keeps a cell from vanishing.
    const QFontMetricsF metrics(font);
    m_cellWidth = std::max(1, int(std::ceil(metrics.horizontalAdvance(QLatin1Char('M')))));
    m_cellHeight = std::max(1, int(std::ceil(metrics.height())));
    m_ascent = int(std::round(metrics.ascent()));
}

void TermPainter::paint(QPainter &painter, const TermScreen &screen, const TermPalette &palette,
                        const Frame &frame) const
{
    const TermBuffer &buffer = screen.buffer();
    const int rows = screen.rows();
    const int cols = screen.cols();
    // Both count lines in the same numbering, so the difference is an index into the buffer: a
    // first line of 1000 with the screen's at 950 gives 50. It is negative when the view starts
    // before the oldest line.
    const int firstIndex = int(frame.firstLine - screen.firstLine());
    const int cw = m_cellWidth;
    const int ch = m_cellHeight;

    painter.fillRect(QRect(0, 0, cols * cw, rows * ch), QColor(palette.background));

    std::vector<GlyphBatch> batches;
    // Colours and faces in one frame are usually few, so a linear search will do. The reference
    // holds only until the next call, which may move the batches.
    auto batchFor = [&](QRgb color, int face) -> GlyphBatch & {
        for (auto &batch : batches)
            if (batch.color == color && batch.face == face)
                return batch;
        return batches.emplace_back(GlyphBatch{color, face, {}, {}});
    };
    auto colorsOf = [&](const TermCell &cell) {
        QRgb fg = resolve(cell.fg, palette.foreground, palette);
        QRgb bg = resolve(cell.bg, palette.background, palette);
        // Swapped after resolving, so that default colours are reversed too.
        if (cell.attrs & TermAttr::Reverse)
            std::swap(fg, bg);
        return std::pair{fg, bg};
    };
    auto drawCellText = [&](const TermRow &row, int col, int top, QRgb color) {
        const TermCell &cell = row.cells[col];
        QString text = QString::fromUcs4(&cell.ch, 1);
        if (cell.attrs & TermAttr::Combined)
            if (const auto *marks = row.marksAt(col))
                text += QString::fromStdU32String(*marks);
        painter.setFont(m_faces[faceOf(cell)].font);
        painter.setPen(QColor(color));
        // Text drawn this way goes through Qt's shaping and font fallback, which combining marks
        // and characters missing from the font need.
        painter.drawText(QPointF(col * cw, top + m_ascent), text);
    };

    for (int y = 0; y < rows; ++y) {
        const int index = firstIndex + y;
        if (index < 0)
            continue;
        if (index >= buffer.lineCount())
            break;
        const TermRow &row = buffer.line(index);
        const int top = y * ch;
        // A stored row can be shorter or longer than the screen is wide; cells it lacks keep the
        // background filled at the start.
        const int width = std::min(cols, int(row.cells.size()));

        // Backgrounds, one rectangle per run of equal colour.
        for (int col = 0; col < width;) {
            const QRgb bg = colorsOf(row.cells[col]).second;
            int end = col + 1;
            while (end < width && colorsOf(row.cells[end]).second == bg)
                ++end;
            // The standard background is already there.
            if (bg != palette.background)
                painter.fillRect(QRect(col * cw, top, (end - col) * cw, ch), QColor(bg));
            col = end;
        }

        if (frame.selection) {
            const TermSpan &s = *frame.selection;
            const int64_t number = frame.firstLine + y;
            if (number >= s.startLine && number <= s.endLine) {
                const int from = number == s.startLine ? s.startCol : 0;
                const int to = number == s.endLine ? s.endCol : cols;
                if (to > from)
                    painter.fillRect(QRect(from * cw, top, (to - from) * cw, ch), m_selection);
            }
        }

        for (int col = 0; col < width; ++col) {
            const TermCell &cell = row.cells[col];
            // A cell of width 0 has nothing of its own to draw; a wide character covers two
            // columns from the cell before it.
            if (cell.width == 0)
                continue;
            const QRgb fg = colorsOf(cell).first;
            if (cell.ch > U' ' && cell.ch <= U'~' && !(cell.attrs & TermAttr::Combined)) {
                const int face = faceOf(cell);
                GlyphBatch &batch = batchFor(fg, face);
                batch.glyphs.append(m_faces[face].ascii[cell.ch - U' ']);
                batch.positions.append(QPointF(col * cw, top + m_ascent));
            } else if (cell.ch > U' ') {
                drawCellText(row, col, top, fg);
            }
            // Outside the branches above, so that underlined or struck spaces get their lines as
            // well.
            if (cell.attrs & (TermAttr::Underline | TermAttr::DoubleUnderline | TermAttr::Strike)) {
                const QColor color(fg);
                const int w = cell.width * cw;
                if (cell.attrs & (TermAttr::Underline | TermAttr::DoubleUnderline))
                    painter.fillRect(QRect(col * cw, top + ch - 2, w, 1), color);
                if (cell.attrs & TermAttr::DoubleUnderline)
                    painter.fillRect(QRect(col * cw, top + ch - 4, w, 1), color);
                if (cell.attrs & TermAttr::Strike)
                    painter.fillRect(QRect(col * cw, top + ch / 2, w, 1), color);
            }
        }
    }

    for (const auto &batch : batches) {
        QGlyphRun run;
        run.setRawFont(m_faces[batch.face].raw);
        run.setGlyphIndexes(batch.glyphs);
        run.setPositions(batch.positions);
        painter.setPen(QColor(batch.color));
        // The positions already count from the painter's origin, so the run itself is not offset.
        painter.drawGlyphRun(QPointF(0, 0), run);
    }

    // The cursor, when its line is in view.
    const TermPos cursor = screen.cursor();
    // With 100 lines of scrollback, the cursor on row 5 and the view starting at index 90, it
    // appears on row 15.
    const int cursorY = buffer.scrollbackLines() + cursor.row - firstIndex;
    if (frame.cursor == Cursor::Hidden || !screen.cursorVisible || cursorY < 0 || cursorY >= rows)
        return;
    const TermRow &row = buffer.row(cursor.row);
    // A cursor column past the last one is shown in the last cell.
    const int col = std::min(cursor.col, cols - 1);
    const bool wide = col < int(row.cells.size()) && row.cells[col].width == 2;
    const QRect cell(col * cw, cursorY * ch, (wide ? 2 : 1) * cw, ch);
    const QColor color(palette.cursor);
    if (frame.cursor == Cursor::Hollow) {
        painter.setPen(color);
        painter.setBrush(Qt::NoBrush);
        // A one-pixel outline extends a pixel beyond its rectangle to the right and below, so the
        // rectangle is made smaller to stay within the cell.
        painter.drawRect(cell.adjusted(0, 0, -1, -1));
    } else if (screen.cursorShape == TermCursorShape::Underline) {
        // bottom() is the last pixel row inside the cell, so one above it gives the lowest two
        // rows.
        painter.fillRect(QRect(cell.left(), cell.bottom() - 1, cell.width(), 2), color);
    } else if (screen.cursorShape == TermCursorShape::Bar) {
        painter.fillRect(QRect(cell.left(), cell.top(), 2, ch), color);
    } else {
        painter.fillRect(cell, color);
        // The block has just covered the character; its cell's background colour makes it readable
        // on top.
        if (col < int(row.cells.size()) && row.cells[col].ch > U' ')
            drawCellText(row, col, cursorY * ch, colorsOf(row.cells[col]).second);
    }
}

} // namespace corvane::platform
