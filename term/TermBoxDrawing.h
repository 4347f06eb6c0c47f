#pragma once

#include <QColor>
#include <QHash>
#include <QImage>
#include <QRect>

class QPainter;

namespace corvane::platform::TermBoxDrawing {

// Whether a character is drawn here rather than taken from the font: the box-drawing lines
// (U+2500 to U+257F) and the block elements (U+2580 to U+259F).
constexpr bool covers(char32_t ch)
{
    return ch >= 0x2500 && ch <= 0x259F;
}

// Whether cells of the character side by side draw one rectangle across them all: the lines
// that only run across, and the blocks as wide as the cell.
constexpr bool stretches(char32_t ch)
{
    return ch == 0x2500 || ch == 0x2501 || ch == 0x2550 || (ch >= 0x2580 && ch <= 0x2588)
        || (ch >= 0x2591 && ch <= 0x2594);
}

// Draws one of them over the whole of `cell`, its lines reaching the cell's edges at the same
// places in every cell, so that neighbours join whatever the font.
void draw(QPainter &painter, char32_t ch, const QRect &cell, const QColor &color);
// Draws `count` of a character that stretches in the cells from `cell` on, at once.
void drawRun(QPainter &painter, char32_t ch, const QRect &cell, int count, const QColor &color);

// Draws as `draw` does, but the arcs and diagonals, antialiased strokes that cost far more than
// the rectangles of the other characters, are stroked once per character, cell size and colour
// into a picture that later cells copy. A copy blends in one step what the stroke may blend in
// two where its pieces overlap, so its edge pixels may round a few levels apart.
class Stamps {
public:
    // Pictures kept at most; past it the cache starts again.
    static constexpr int kLimit = 256;

    void draw(QPainter &painter, char32_t ch, const QRect &cell, const QColor &color);

private:
    QHash<quint64, QImage> m_pictures;
};

} // namespace corvane::platform::TermBoxDrawing
