#pragma once

#include "platform/TermPalette.h"
#include "platform/TermScreen.h"

#include <QFont>
#include <QRawFont>
#include <QSize>

#include <array>
#include <optional>

class QPainter;

namespace corvane::platform {

// Draws a terminal screen on a grid of equal cells. Plain ASCII text is drawn as positioned
// glyph runs of the font, which keeps every character on its cell and costs one draw call per
// colour and style; other characters are drawn one by one at their cells.
class TermPainter {
public:
    enum class Cursor { Hidden, Solid, Hollow };

    struct Frame {
        int64_t firstLine = 0; // absolute number of the line at the top
        std::optional<TermSpan> selection;
        Cursor cursor = Cursor::Solid;
    };

    TermPainter();

    void setFont(const QFont &font);
    const QFont &font() const { return m_faces[0].font; }
    QSize cellSize() const { return {m_cellWidth, m_cellHeight}; }
    void setSelectionColor(QColor color) { m_selection = color; }

    // Paints the screen's rows from `frame.firstLine` at the painter's origin.
    void paint(QPainter &painter, const TermScreen &screen, const TermPalette &palette, const Frame &frame) const;

private:
    struct Face {
        QFont font;
        QRawFont raw;
        std::array<quint32, 95> ascii{}; // glyph indexes of ' ' to '~'
    };

    static int faceOf(const TermCell &cell);

    std::array<Face, 4> m_faces; // regular, bold, italic, bold italic
    int m_cellWidth = 8;
    int m_cellHeight = 16;
    int m_ascent = 12;
    QColor m_selection = QColor(45, 91, 255, 140);
};

} // namespace corvane::platform
