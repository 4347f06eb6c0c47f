/*
 * Holds TermPainter to the exact pixels of a second, slower renderer. A fixture of escape
 * sequences goes through TermEngine, and the resulting screen is drawn once by the painter and
 * once by paintCellByCell, with the same palette. The reference takes its font and cell size from
 * the painter and its lines from TermBoxDrawing, so what is compared is how these are put
 * together, not the measures or shapes themselves.
 */
#include "platform/TermPainter.h"

#include "platform/TermBoxDrawing.h"
#include "platform/TermEngine.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QRawFont>

#include <gtest/gtest.h>

using namespace corvane::platform;

namespace {

TermPalette palette()
{
    return TermPalette::make({}, QColor(233, 235, 240), QColor(10, 10, 10), QColor(142, 197, 255));
}

// The size is in pixels, so it does not follow the display's resolution. Where the family is
// missing Qt chooses a substitute, and both renderers get the same one.
QFont monospace()
{
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPixelSize(10);
    return font;
}

QImage paint(const TermPainter &painter, const TermScreen &screen)
{
    const QSize cell = painter.cellSize();
    QImage image(screen.cols() * cell.width(), screen.rows() * cell.height(), QImage::Format_RGB32);
    // A gap in the default background stays magenta, against the near-black (10, 10, 10) that the
    // reference puts there.
    image.fill(Qt::magenta);
    QPainter p(&image);
    TermPainter::Frame frame;
    frame.firstLine = screen.firstLine();
    painter.paint(p, screen, palette(), frame);
    return image;
}

// The screen drawn the plain way, one cell at a time: each row's backgrounds and lines, then
// every glyph on its own. It knows only what the fixture below uses: colours, bold, underline.
QImage paintCellByCell(const TermScreen &screen, const QFont &font, QSize cell)
{
    const TermPalette colors = palette();
    // A default colour has no value of its own and falls through to `standard`, for which the
    // caller passes the palette's background or foreground. An RGB value gets its alpha here, as
    // without it the colour would not equal an opaque one.
    auto resolve = [&](TermColor color, QRgb standard) {
        switch (color.kind()) {
        case TermColor::Kind::Indexed: return colors.indexed[color.index()];
        case TermColor::Kind::Rgb: return 0xFF000000 | color.rgbValue();
        case TermColor::Kind::Default: break;
        }
        return standard;
    };
    const int ascent = int(std::round(QFontMetricsF(font).ascent()));
    QImage image(screen.cols() * cell.width(), screen.rows() * cell.height(), QImage::Format_RGB32);
    QPainter p(&image);
    const TermBuffer &buffer = screen.buffer();
    // The buffer's lines count the scroll-back first, so the visible rows begin after it.
    const int firstRow = buffer.scrollbackLines();
    for (int y = 0; y < screen.rows(); ++y) {
        const TermRow &row = buffer.line(firstRow + y);
        auto box = [&](int col, int width) {
            return QRect(col * cell.width(), y * cell.height(), width * cell.width(), cell.height());
        };
        // The whole row's backgrounds go down before its lines; in a single loop the next cell's
        // fill would cover whatever a line puts past its own right edge.
        for (int col = 0; col < screen.cols(); ++col)
            p.fillRect(box(col, 1), QColor(resolve(row.cells[col].bg, colors.background)));
        for (int col = 0; col < screen.cols(); ++col) {
            const TermCell &c = row.cells[col];
            const QColor fg(resolve(c.fg, colors.foreground));
            if (TermBoxDrawing::covers(c.ch))
                TermBoxDrawing::draw(p, c.ch, box(col, c.width), fg);
            // One pixel high, with one pixel left free below it: in cells 12 high, row 0 has its
            // underline at y = 10.
            if (c.attrs & TermAttr::Underline)
                p.fillRect(QRect(col * cell.width(), (y + 1) * cell.height() - 2, cell.width(), 1), fg);
        }
    }
    // Glyphs wait until all rows have their backgrounds, or the fill of the next row would cut off
    // the parts that hang below a cell.
    for (int y = 0; y < screen.rows(); ++y) {
        const TermRow &row = buffer.line(firstRow + y);
        for (int col = 0; col < screen.cols(); ++col) {
            const TermCell &c = row.cells[col];
            // An empty cell holds 0 and falls under this test along with the space; box characters
            // were already drawn in the first pass.
            if (c.ch <= U' ' || TermBoxDrawing::covers(c.ch))
                continue;
            QFont face = font;
            face.setBold(c.attrs & TermAttr::Bold);
            face.setKerning(false);
            const QRawFont raw = QRawFont::fromFont(face);
            QGlyphRun run;
            run.setRawFont(raw);
            run.setGlyphIndexes(raw.glyphIndexesForString(QString::fromUcs4(&c.ch, 1)));
            // A glyph's position is the left end of its baseline, not its top corner, hence the
            // ascent. It was rounded so that the baseline falls on a whole pixel.
            run.setPositions({QPointF(col * cell.width(), y * cell.height() + ascent)});
            p.setPen(QColor(resolve(c.fg, colors.foreground)));
            p.drawGlyphRun(QPointF(0, 0), run);
        }
    }
    return image;
}

// The sizes are compared first so that the loops stay inside both images. A failed ASSERT leaves
// only this function, at the first differing pixel; the calling test goes on.
void expectSameImage(const QImage &actual, const QImage &expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (int y = 0; y < actual.height(); ++y)
        for (int x = 0; x < actual.width(); ++x)
            ASSERT_EQ(actual.pixel(x, y), expected.pixel(x, y)) << "at " << x << "," << y;
}

} // namespace

TEST(TermPainter, PaintsTheSamePixelsAsDrawingCellByCell)
{
    // Runs of backgrounds that come back to the default mid-row and at its end, text of
    // several colours (apart, so that no two glyphs of different colours overlap), straight and
    // rounded lines, a diagonal, blocks and a rule drawn as one run.
    TermEngine engine(6, 30);
    // The first sequence hides the cursor, which the reference does not draw.
    const QByteArray fixture = "\x1b[?25l"
                               "\x1b[1;33mBold\x1b[0m plain \x1b[41m red \x1b[0m \x1b[48;5;22mgreen\x1b[0m\r\n"
                               "\x1b[36m\xe2\x95\xad\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80\xe2\x95\xae\x1b[0m "
                               "\x1b[4mline\x1b[0m \x1b[48;2;40;60;200m\x1b[38;2;255;128;0mtrue\x1b[0m\r\n"
                               "\x1b[36m\xe2\x94\x82\x1b[0m ok \x1b[36m\xe2\x94\x82\x1b[0m \xe2\x95\xb1\xe2\x95\xb3 "
                               "\x1b[44m\xe2\x96\x88\xe2\x96\x88\xe2\x96\x8c\x1b[0m\r\n"
                               "\x1b[36m\xe2\x95\xb0\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80\xe2\x95\xaf\x1b[0m"
                               "\x1b[45m  \x1b[0m";
    engine.feed(fixture.constData(), fixture.size());

    TermPainter painter;
    painter.setFont(monospace());
    const QImage expected = paintCellByCell(engine.screen(), painter.font(), painter.cellSize());
    expectSameImage(paint(painter, engine.screen()), expected);

    // A paint after another of other colours and characters still draws only its own glyphs.
    TermEngine other(6, 30);
    const QByteArray busy = "\x1b[31mred\x1b[32mgreen\x1b[1;34mblue\xe4\xb8\xad\xe2\x95\xad\r\n"
                            "\x1b[7mreverse\x1b[0;2mfaint";
    other.feed(busy.constData(), busy.size());
    // This image is dropped, as the reference knows neither reverse nor faint. The call matters
    // for what it may leave behind in the painter, which the next comparison would show.
    paint(painter, other.screen());
    expectSameImage(paint(painter, engine.screen()), expected);
}
