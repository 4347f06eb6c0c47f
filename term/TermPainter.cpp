/*
 * Draws a terminal view in layers. paint() goes down the rows, filling backgrounds and selection
 * and drawing box characters and underlines at once, while the glyphs of text are only gathered in
 * batches by font and colour. The batches are drawn after the last row, and the cursor goes on
 * top. A batch names its font by an index into m_fonts, whose first four entries are the faces
 * made by setFont(); shaping adds fallback fonts behind them. The const paint() changes these
 * shared fonts, caches and batches, so two threads must not paint with one painter at once.
 */
#include "term/TermPainter.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace corvane::platform {

namespace {

QRgb resolve(TermColor color, QRgb standard, const TermPalette &palette)
{
    switch (color.kind()) {
    case TermColor::Kind::Indexed: return palette.indexed[color.index()];
    // The alpha byte makes the colour opaque and equal to the same colour from the palette, which
    // paint() needs when it compares colours to join runs.
    case TermColor::Kind::Rgb: return 0xFF000000 | color.rgbValue();
    case TermColor::Kind::Default: break;
    }
    return standard;
}

} // namespace

// The reference is good until the next call, which may grow m_batches and move its elements.
TermPainter::GlyphBatch &TermPainter::Batches::of(int font, QRgb color)
{
    auto matches = [&](const GlyphBatch &batch) { return batch.font == font && batch.color == color; };
    // m_last may lie past the end: the vector starts empty, and draw() may have cut it short.
    if (m_last >= int(m_batches.size()) || !matches(m_batches[size_t(m_last)])) {
        // A colour not seen in this paint takes over a batch that has not been used in it, with
        // its room: colourful output would otherwise make a new batch for every new colour.
        int idle = -1;
        m_last = -1;
        // The search runs on past an idle batch, because a match further along must win; otherwise
        // two batches would hold the same font and colour.
        for (int i = 0; i < int(m_batches.size()) && m_last < 0; ++i) {
            if (matches(m_batches[size_t(i)]))
                m_last = i;
            else if (idle < 0 && !m_batches[size_t(i)].used)
                idle = i;
        }
        if (m_last < 0 && idle >= 0) {
            m_last = idle;
            m_batches[size_t(idle)].font = font;
            m_batches[size_t(idle)].color = color;
        } else if (m_last < 0) {
            m_last = int(m_batches.size());
            m_batches.push_back(GlyphBatch{font, color, {}, {}});
        }
    }
    GlyphBatch &batch = m_batches[size_t(m_last)];
    if (!batch.used) {
        batch.used = true;
        m_used.push_back(m_last);
    }
    return batch;
}

void TermPainter::Batches::draw(QPainter &painter, const std::vector<QRawFont> &fonts)
{
    for (const int index : m_used) {
        GlyphBatch &batch = m_batches[size_t(index)];
        if (!batch.glyphs.isEmpty()) {
            QGlyphRun run;
            run.setRawFont(fonts[size_t(batch.font)]);
            // setRawData() copies nothing, so the lists have to stay untouched until
            // drawGlyphRun() is done and are cleared only after it. The positions are already in
            // the painter's coordinates, hence the origin (0, 0).
            run.setRawData(batch.glyphs.constData(), batch.positions.constData(), int(batch.glyphs.size()));
            painter.setPen(QColor(batch.color));
            painter.drawGlyphRun(QPointF(0, 0), run);
        }
        batch.glyphs.clear();
        batch.positions.clear();
        batch.used = false;
    }
    m_used.clear();
    // A paint of many colours leaves many batches, each searched when a colour is new.
    constexpr size_t kKept = 64;
    // m_used is empty by now, so no index into the batches cut off is left but m_last, which of()
    // checks.
    if (m_batches.size() > kKept)
        m_batches.resize(kKept);
}

TermPainter::TermPainter()
{
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
}

// Bit 0 is bold and bit 1 italic, the order in which setFont() fills m_faces: bold italic is 1 + 2
// = 3.
int TermPainter::faceOf(const TermCell &cell)
{
    return (cell.attrs & TermAttr::Bold ? 1 : 0) + (cell.attrs & TermAttr::Italic ? 2 : 0);
}

// The shaped characters hold indexes into m_fonts, so both caches are emptied together with it.
// The faces must be entered first and in order, as addPlain() uses the face number as the font
// index.
void TermPainter::setFont(const QFont &font)
{
    m_fonts.clear();
    m_shapedChars.clear();
    m_shaped.clear();
    QString ascii;
    for (char c = ' '; c <= '~'; ++c)
        ascii += QLatin1Char(c);
    for (int i = 0; i < 4; ++i) {
        Face &face = m_faces[i];
        face.font = font;
        face.font.setBold(i & 1);
        face.font.setItalic(i & 2);
        face.font.setKerning(false);
        const QRawFont &raw = m_fonts.emplace_back(QRawFont::fromFont(face.font));
        const QList<quint32> indexes = raw.glyphIndexesForString(ascii);
        for (int c = 0; c < int(face.ascii.size()) && c < indexes.size(); ++c)
            face.ascii[c] = indexes[c];
    }
    const QFontMetricsF metrics(font);
    // Rounded up to whole pixels, so that cells adjoin without gaps and an advance of 7.2 gets a
    // cell 8 wide; at least 1, so that a cell is never empty.
    m_cellWidth = std::max(1, int(std::ceil(metrics.horizontalAdvance(QLatin1Char('M')))));
    m_cellHeight = std::max(1, int(std::ceil(metrics.height())));
    m_ascent = int(std::round(metrics.ascent()));
}

// The reference points into a cache and lasts until the next call, which may insert or clear.
const TermPainter::Shaped &TermPainter::shapeOf(const TermRow &row, int col, int face) const
{
    const TermCell &cell = row.cells[col];
    const std::u32string *marks = cell.attrs & TermAttr::Combined ? row.marksAt(col) : nullptr;
    if (!marks) {
        // The face takes the two low bits, the character those above: U+00E9 in bold italic is 233
        // * 4 + 3 = 935.
        const quint64 key = quint64(cell.ch) << 2 | quint64(face);
        if (const auto found = m_shapedChars.constFind(key); found != m_shapedChars.cend())
            return *found;
        if (m_shapedChars.size() >= kShapedLimit)
            m_shapedChars.clear();
        return *m_shapedChars.insert(key, shape(QString::fromUcs4(&cell.ch, 1), face));
    }
    const std::pair key{QString::fromUcs4(&cell.ch, 1) + QString::fromStdU32String(*marks), face};
    if (const auto found = m_shaped.constFind(key); found != m_shaped.cend())
        return *found;
    if (m_shaped.size() >= kShapedLimit)
        m_shaped.clear();
    return *m_shaped.insert(key, shape(key.first, face));
}

TermPainter::Shaped TermPainter::shape(const QString &cluster, int face) const
{
    // The text layout picks the fonts that have the glyphs and places the marks.
    QTextLayout layout(cluster, m_faces[face].font);
    layout.setCacheEnabled(false);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    Shaped shaped;
    for (const QGlyphRun &run : layout.glyphRuns()) {
        const QRawFont font = run.rawFont();
        // Fonts are compared by value, so a fallback font is entered once, and its index stays
        // valid until setFont().
        auto known = std::find(m_fonts.begin(), m_fonts.end(), font);
        if (known == m_fonts.end())
            known = m_fonts.insert(m_fonts.end(), font);
        Shaped::Part part{int(known - m_fonts.begin()), run.glyphIndexes(), run.positions()};
        // The layout measures from the top of its line; less the line's ascent, an offset counts
        // from the baseline. With an ascent of 15, a glyph at y 15 gets 0 and sits on the grid's
        // baseline, however tall its font.
        for (QPointF &offset : part.offsets)
            offset.ry() -= line.ascent();
        shaped.parts.push_back(std::move(part));
    }
    return shaped;
}

bool TermPainter::isPlain(const TermCell &cell)
{
    return cell.ch <= U'~' && cell.width == 1 && !(cell.attrs & TermAttr::Combined);
}

// Every cell of the run must be isPlain(): a character past '~' would index beyond the 95 glyphs
// of the face. '~' itself is 126 - 32 = 94, the last.
void TermPainter::addPlain(Batches &batches, const TermRow &row, int col, int count, int top, QRgb color) const
{
    const TermCell *cells = row.cells.data() + col;
    // Blanks draw nothing, and a batch is taken only for a glyph, which keeps the batches
    // in the order their glyphs come.
    int from = 0;
    while (from < count && cells[from].ch <= U' ')
        ++from;
    if (from == count)
        return;
    const int face = faceOf(cells[0]);
    const auto &ascii = m_faces[face].ascii;
    GlyphBatch &batch = batches.of(face, color);
    const qreal baseline = top + m_ascent;
    for (int i = from; i < count; ++i) {
        if (cells[i].ch <= U' ')
            continue;
        batch.glyphs.append(ascii[cells[i].ch - U' ']);
        batch.positions.append(QPointF((col + i) * m_cellWidth, baseline));
    }
}

void TermPainter::addCell(QPainter &painter, Batches &batches, const TermRow &row, int col, int top, QRgb color) const
{
    const TermCell &cell = row.cells[col];
    if (cell.ch <= U' ')
        return;
    if (isPlain(cell)) {
        addPlain(batches, row, col, 1, top, color);
        return;
    }
    const bool combined = cell.attrs & TermAttr::Combined;
    const QPointF baseline(col * m_cellWidth, top + m_ascent);
    const int face = faceOf(cell);
    // With combining marks even a box-drawing character is shaped, as a stamp is drawn from the
    // character alone.
    if (!combined && TermBoxDrawing::covers(cell.ch)) {
        const QRect box(col * m_cellWidth, top, std::max<int>(1, cell.width) * m_cellWidth, m_cellHeight);
        m_stamps.draw(painter, cell.ch, box, QColor(color));
        return;
    }
    // A character and its marks may come from different fonts and so go to several batches. Glyphs
    // and positions must grow in step, because draw() passes the glyph count for both.
    for (const Shaped::Part &part : shapeOf(row, col, face).parts) {
        GlyphBatch &batch = batches.of(part.font, color);
        batch.glyphs += part.glyphs;
        for (const QPointF &offset : part.offsets)
            batch.positions.append(baseline + offset);
    }
}

void TermPainter::paint(QPainter &painter, const TermScreen &screen, const TermPalette &palette,
                        const Frame &frame) const
{
    const TermBuffer &buffer = screen.buffer();
    const int rows = screen.rows();
    const int cols = screen.cols();
    const int firstIndex = int(frame.firstLine - screen.firstLine());
    const int cw = m_cellWidth;
    const int ch = m_cellHeight;
    // The columns painted on a row: its span and a cell either side, so that a wide character
    // cut by the span's edge is drawn whole.
    auto spanOf = [&](int y) -> std::pair<int, int> {
        if (frame.spans.empty())
            return {0, cols};
        const auto [from, to] = y < int(frame.spans.size()) ? frame.spans[size_t(y)] : std::pair{0, 0};
        if (from >= to)
            return {0, 0};
        return {std::max(0, from - 1), std::min(cols, to + 1)};
    };

    const QRgb background = backgroundOf(screen, palette);
    const QRgb foreground = screen.reverseScreen() ? palette.background : palette.foreground;

    // The colours of the look last asked about, which the next cell most often shares.
    constexpr uint16_t kColouring = TermAttr::Reverse | TermAttr::Faint;
    // `look` and `colors` must agree from the start, since a first cell that matches `look` gets
    // `colors` unresolved.
    TermCell look;
    std::pair<QRgb, QRgb> colors{foreground, background};
    auto colorsOf = [&](const TermCell &cell) {
        if (cell.fg == look.fg && cell.bg == look.bg && (cell.attrs & kColouring) == (look.attrs & kColouring))
            return colors;
        look = cell;
        QRgb fg = resolve(cell.fg, foreground, palette);
        QRgb bg = resolve(cell.bg, background, palette);
        // Swapped before fading, so that faint text fades towards the colour it ends up on: grey
        // 229 on 0, reversed, is 0 on 229, and its faint text becomes 114.
        if (cell.attrs & TermAttr::Reverse)
            std::swap(fg, bg);
        // Faint text is drawn halfway to its background.
        if (cell.attrs & TermAttr::Faint)
            fg = qRgb((qRed(fg) + qRed(bg)) / 2, (qGreen(fg) + qGreen(bg)) / 2, (qBlue(fg) + qBlue(bg)) / 2);
        colors = {fg, bg};
        return colors;
    };

    for (int y = 0; y < rows; ++y) {
        const auto [first, last] = spanOf(y);
        if (first >= last)
            continue;
        const int top = y * ch;
        const int index = firstIndex + y;
        const TermRow *shown = index >= 0 && index < buffer.lineCount() ? &buffer.line(index) : nullptr;
        const int width = shown ? std::min(last, int(shown->cells.size())) : first;

        // Backgrounds, one rectangle per run of equal colour, the span past the row's cells
        // with the last run when it is the default: every pixel is filled once.
        for (int col = first; col < last;) {
            QRgb bg = background;
            int end = last;
            if (col < width) {
                bg = colorsOf(shown->cells[col]).second;
                end = col + 1;
                while (end < width && colorsOf(shown->cells[end]).second == bg)
                    ++end;
                // With 80 columns and 20 cells, blank from column 12 on, one rectangle goes from
                // 12 to 80; were the last run coloured, it would end at 20 and a second rectangle
                // would fill the rest.
                if (end == width && bg == background)
                    end = last;
            }
            painter.fillRect(QRect(col * cw, top, (end - col) * cw, ch), QColor(bg));
            col = end;
        }
        if (!shown)
            continue;
        const TermRow &row = *shown;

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

        for (int col = first; col < width; ++col) {
            const TermCell &cell = row.cells[col];
            if (cell.width == 0 || (cell.attrs & TermAttr::Concealed))
                continue;
            const QRgb fg = colorsOf(cell).first;
            // Cells taken at once: plain text of one look, and a line or block repeated along the
            // row (a rule, a progress bar).
            int run = 1;
            if (isPlain(cell)) {
                while (col + run < width && isPlain(row.cells[col + run]) && row.cells[col + run].sameLook(cell))
                    ++run;
                addPlain(m_text, row, col, run, top, fg);
            } else {
                // A run is drawn from the character alone and would lose combining marks, so a
                // cell with marks goes through addCell() by itself.
                if (TermBoxDrawing::stretches(cell.ch) && !(cell.attrs & TermAttr::Combined))
                    while (col + run < width && row.cells[col + run].ch == cell.ch && row.cells[col + run].width == 1
                           && row.cells[col + run].attrs == cell.attrs && row.cells[col + run].sameLook(cell))
                        ++run;
                if (run > 1)
                    TermBoxDrawing::drawRun(painter, cell.ch, QRect(col * cw, top, cw, ch), run, QColor(fg));
                else
                    addCell(painter, m_text, row, col, top, fg);
            }
            if (cell.attrs & (TermAttr::Underline | TermAttr::DoubleUnderline | TermAttr::Strike)) {
                const QColor color(fg);
                const int w = (run > 1 ? run : int(cell.width)) * cw;
                if (cell.attrs & (TermAttr::Underline | TermAttr::DoubleUnderline))
                    painter.fillRect(QRect(col * cw, top + ch - 2, w, 1), color);
                if (cell.attrs & TermAttr::DoubleUnderline)
                    painter.fillRect(QRect(col * cw, top + ch - 4, w, 1), color);
                if (cell.attrs & TermAttr::Strike)
                    painter.fillRect(QRect(col * cw, top + ch / 2, w, 1), color);
            }
            // The loop adds the last step itself: a run of 5 at column 10 sets 14, and the next
            // cell is 15.
            col += run - 1;
        }
    }
    // Drawn after all rows, so that no row's background covers a glyph reaching over from its
    // neighbour.
    m_text.draw(painter, m_fonts);

    if (!frame.cursor || frame.cursor->row < 0 || frame.cursor->row >= rows)
        return;
    if (const auto [first, last] = spanOf(frame.cursor->row); frame.cursor->col < first || frame.cursor->col >= last)
        return;
    const CursorMark &cursor = *frame.cursor;
    const int index = firstIndex + cursor.row;
    const TermRow *row = index >= 0 && index < buffer.lineCount() ? &buffer.line(index) : nullptr;
    const int col = std::clamp(cursor.col, 0, cols - 1);
    const bool onCell = row && col < int(row->cells.size());
    const bool wide = onCell && row->cells[col].width == 2;
    const QRect cell(col * cw, cursor.row * ch, (wide ? 2 : 1) * cw, ch);
    const QColor color(palette.cursor);
    switch (cursor.style) {
    case CursorStyle::Hollow:
        painter.setPen(color);
        painter.setBrush(Qt::NoBrush);
        // A one pixel pen draws the right and bottom edges one pixel outside the rectangle's size,
        // so it is shrunk to stay in the cell.
        painter.drawRect(cell.adjusted(0, 0, -1, -1));
        break;
    case CursorStyle::Underline: painter.fillRect(QRect(cell.left(), cell.bottom() - 1, cell.width(), 2), color); break;
    case CursorStyle::Bar: painter.fillRect(QRect(cell.left(), cell.top(), 2, ch), color); break;
    case CursorStyle::Block:
        // The fill covers the character already drawn, so it is put back through batches of its
        // own, drawn at once.
        painter.fillRect(cell, color);
        if (onCell && !(row->cells[col].attrs & TermAttr::Concealed)) {
            // The character under a block cursor takes the colour of its background.
            addCell(painter, m_underCursor, *row, col, cell.top(), colorsOf(row->cells[col]).second);
            m_underCursor.draw(painter, m_fonts);
        }
        break;
    }
}

} // namespace corvane::platform
