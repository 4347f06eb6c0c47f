#pragma once

#include "term/TermBoxDrawing.h"
#include "term/TermPalette.h"
#include "term/TermScreen.h"

#include <QFont>
#include <QHash>
#include <QRawFont>
#include <QSize>

#include <array>
#include <optional>
#include <vector>

class QPainter;

namespace corvane::platform {

// Draws a terminal screen on a grid of equal cells. Text is drawn as positioned glyph runs, which
// keeps every character on its cell and costs one draw call per font and colour however many
// rows and characters share them; the glyphs of characters beyond ASCII (with their combining
// marks, from whichever font has them) are shaped once and kept. Box-drawing and block characters
// are drawn as lines and rectangles, so that they join.
class TermPainter {
public:
    enum class CursorStyle { Block, Underline, Bar, Hollow };
    struct CursorMark {
        int row = 0; // a row of the view
        int col = 0;
        CursorStyle style = CursorStyle::Block;
        bool operator==(const CursorMark &) const = default;
    };

    struct Frame {
        int64_t firstLine = 0; // absolute number of the line at the top
        std::optional<TermSpan> selection;
        std::optional<CursorMark> cursor;
        // The columns [first, second) of each row of the view to paint; everything when empty.
        std::vector<std::pair<int, int>> spans;
    };

    // Shaped characters kept at most; past it the cache starts again.
    static constexpr int kShapedLimit = 4096;

    TermPainter();

    void setFont(const QFont &font);
    const QFont &font() const { return m_faces[0].font; }
    QSize cellSize() const { return {m_cellWidth, m_cellHeight}; }
    void setSelectionColor(QColor color) { m_selection = color; }

    // The colour behind the text, which a screen shown in reverse swaps with the text's.
    static QRgb backgroundOf(const TermScreen &screen, const TermPalette &palette)
    {
        return screen.reverseScreen() ? palette.foreground : palette.background;
    }

    // Paints the screen's rows from `frame.firstLine` at the painter's origin.
    void paint(QPainter &painter, const TermScreen &screen, const TermPalette &palette, const Frame &frame) const;

private:
    struct Face {
        QFont font;
        std::array<quint32, 95> ascii{}; // glyph indexes of ' ' to '~'
    };
    // The glyphs of one character with its marks, placed from the start of its baseline.
    struct Shaped {
        struct Part {
            int font; // index into m_fonts
            QList<quint32> glyphs;
            QList<QPointF> offsets;
        };
        std::vector<Part> parts;
    };
    // Glyphs of one font and colour, gathered over a paint and drawn in one call.
    struct GlyphBatch {
        int font;
        QRgb color;
        QList<quint32> glyphs;
        QList<QPointF> positions;
        bool used = false; // since the batches were last drawn
    };
    // The glyph batches of a paint, drawn in the order they were first used. They outlive the
    // paint emptied, so that their lists keep their room and a paint allocates nothing.
    class Batches {
    public:
        GlyphBatch &of(int font, QRgb color);
        // Draws the batches used since the last call and empties them.
        void draw(QPainter &painter, const std::vector<QRawFont> &fonts);

    private:
        std::vector<GlyphBatch> m_batches;
        std::vector<int> m_used; // indexes into m_batches, in order of first use
        int m_last = 0; // the batch found last, most often the next one asked for
    };

    static int faceOf(const TermCell &cell);
    // The glyphs of a cell's character and marks, shaped on first use.
    const Shaped &shapeOf(const TermRow &row, int col, int face) const;
    Shaped shape(const QString &cluster, int face) const;
    // Plain cells hold an ASCII character or nothing, one glyph of their face or none.
    static bool isPlain(const TermCell &cell);
    // Puts the glyphs of `count` plain cells of one look from `col` on into the batches.
    void addPlain(Batches &batches, const TermRow &row, int col, int count, int top, QRgb color) const;
    // Puts one cell's character into the batches, or draws it when it is a line or block.
    void addCell(QPainter &painter, Batches &batches, const TermRow &row, int col, int top, QRgb color) const;

    std::array<Face, 4> m_faces; // regular, bold, italic, bold italic
    // The faces' own raw fonts first, then the fallback fonts that shaping came upon.
    mutable std::vector<QRawFont> m_fonts;
    // Characters alone by character and face, the far more common case, and characters with
    // marks by their text and face.
    mutable QHash<quint64, Shaped> m_shapedChars;
    mutable QHash<std::pair<QString, int>, Shaped> m_shaped;
    mutable Batches m_text;
    mutable Batches m_underCursor;
    mutable TermBoxDrawing::Stamps m_stamps;
    int m_cellWidth = 8;
    int m_cellHeight = 16;
    int m_ascent = 12;
    QColor m_selection = QColor(45, 91, 255, 140);
};

} // namespace corvane::platform
