#pragma once

#include <QColor>
#include <QRect>

class QPainter;

namespace corvane::platform::TermBoxDrawing {

// Whether a character is drawn here rather than taken from the font: the box-drawing lines
// (U+2500 to U+257F) and the block elements (U+2580 to U+259F).
constexpr bool covers(char32_t ch)
{
    return ch >= 0x2500 && ch <= 0x259F;
}

// Draws one of them over the whole of `cell`, its lines reaching the cell's edges at the same
// places in every cell, so that neighbours join whatever the font.
void draw(QPainter &painter, char32_t ch, const QRect &cell, const QColor &color);

} // namespace corvane::platform::TermBoxDrawing
