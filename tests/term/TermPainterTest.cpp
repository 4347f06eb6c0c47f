#include "term/TermPainter.h"

#include "term/TermBoxDrawing.h"
#include "term/TermEngine.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QRawFont>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace corvane::platform;

namespace {

TermPalette palette()
{
    return TermPalette::make({}, QColor(233, 235, 240), QColor(10, 10, 10), QColor(142, 197, 255));
}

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
    image.fill(Qt::magenta);
    QPainter p(&image);
    TermPainter::Frame frame;
    frame.firstLine = screen.firstLine() + screen.buffer().scrollbackLines();
    painter.paint(p, screen, palette(), frame);
    return image;
}

// The screen drawn the plain way, one cell at a time: each row's backgrounds and lines, then
// every glyph on its own. It knows only what the fixture below uses: colours, bold, underline.
// Arcs and diagonals come from stamps, which the test after this one holds to their strokes.
QImage paintCellByCell(const TermScreen &screen, const QFont &font, QSize cell)
{
    const TermPalette colors = palette();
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
    TermBoxDrawing::Stamps stamps;
    const TermBuffer &buffer = screen.buffer();
    const int firstRow = buffer.scrollbackLines();
    for (int y = 0; y < screen.rows(); ++y) {
        const TermRow &row = buffer.line(firstRow + y);
        auto box = [&](int col, int width) {
            return QRect(col * cell.width(), y * cell.height(), width * cell.width(), cell.height());
        };
        for (int col = 0; col < screen.cols(); ++col)
            p.fillRect(box(col, 1), QColor(resolve(row.cells[col].bg, colors.background)));
        for (int col = 0; col < screen.cols(); ++col) {
            const TermCell &c = row.cells[col];
            const QColor fg(resolve(c.fg, colors.foreground));
            if (TermBoxDrawing::covers(c.ch))
                stamps.draw(p, c.ch, box(col, c.width), fg);
            if (c.attrs & TermAttr::Underline)
                p.fillRect(QRect(col * cell.width(), (y + 1) * cell.height() - 2, cell.width(), 1), fg);
        }
    }
    for (int y = 0; y < screen.rows(); ++y) {
        const TermRow &row = buffer.line(firstRow + y);
        for (int col = 0; col < screen.cols(); ++col) {
            const TermCell &c = row.cells[col];
            if (c.ch <= U' ' || TermBoxDrawing::covers(c.ch))
                continue;
            QFont face = font;
            face.setBold(c.attrs & TermAttr::Bold);
            face.setKerning(false);
            const QRawFont raw = QRawFont::fromFont(face);
            QGlyphRun run;
            run.setRawFont(raw);
            run.setGlyphIndexes(raw.glyphIndexesForString(QString::fromUcs4(&c.ch, 1)));
            run.setPositions({QPointF(col * cell.width(), y * cell.height() + ascent)});
            p.setPen(QColor(resolve(c.fg, colors.foreground)));
            p.drawGlyphRun(QPointF(0, 0), run);
        }
    }
    return image;
}

// The same pixels, each channel within `tolerance`.
void expectSameImage(const QImage &actual, const QImage &expected, int tolerance = 0)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (int y = 0; y < actual.height(); ++y)
        for (int x = 0; x < actual.width(); ++x) {
            const QRgb a = actual.pixel(x, y), e = expected.pixel(x, y);
            const int off = std::max(
                {std::abs(qRed(a) - qRed(e)), std::abs(qGreen(a) - qGreen(e)), std::abs(qBlue(a) - qBlue(e))});
            ASSERT_LE(off, tolerance) << "at " << x << "," << y << ": " << std::hex << a << " for " << e;
        }
}

} // namespace

TEST(TermPainter, PaintsTheSamePixelsAsDrawingCellByCell)
{
    // Runs of backgrounds that come back to the default mid-row and at its end, text of
    // several colours (apart, so that no two glyphs of different colours overlap), straight and
    // rounded lines, a diagonal, blocks and a rule drawn as one run.
    TermEngine engine(6, 30);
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
    paint(painter, other.screen());
    expectSameImage(paint(painter, engine.screen()), expected);
}

TEST(TermBoxDrawing, StampsMatchTheirStrokesBarRounding)
{
    struct Case {
        QSize cell;
        QColor color;
        QImage::Format format;
        qreal scale;
    };
    const Case cases[] = {
        {{6, 13}, Qt::white, QImage::Format_RGB32, 1},
        {{7, 15}, QColor(80, 200, 120), QImage::Format_ARGB32_Premultiplied, 1},
        {{7, 15}, Qt::white, QImage::Format_RGB32, 1},
        {{10, 20}, QColor(255, 128, 0, 140), QImage::Format_RGB32, 1},
        {{17, 34}, QColor(200, 30, 90), QImage::Format_RGB32, 1},
        // Scaled, the stroke is drawn as it is.
        {{8, 16}, QColor(200, 30, 90), QImage::Format_RGB32, 1.5},
    };
    TermBoxDrawing::Stamps stamps;
    for (const Case &c : cases)
        for (char32_t ch = 0x256D; ch <= 0x2573; ++ch) {
            // Cells side by side on a patterned ground, at an offset: the first stamp makes the
            // picture, the others copy it.
            auto draw = [&](bool stamped) {
                QImage image(c.cell.width() * 4 + 10, c.cell.height() + 10, c.format);
                for (int y = 0; y < image.height(); ++y)
                    for (int x = 0; x < image.width(); ++x)
                        image.setPixel(x, y, qRgb(x * 37 % 256, y * 59 % 256, (x ^ y) * 13 % 256));
                QPainter painter(&image);
                painter.translate(3, 2);
                painter.scale(c.scale, c.scale);
                for (int i = 0; i < 4; ++i) {
                    const QRect cell(QPoint(2 + i * c.cell.width(), 3), c.cell);
                    if (stamped)
                        stamps.draw(painter, ch, cell, c.color);
                    else
                        TermBoxDrawing::draw(painter, ch, cell, c.color);
                }
                return image;
            };
            SCOPED_TRACE(testing::Message() << std::hex << uint32_t(ch) << std::dec << " in " << c.cell.width() << "x"
                                            << c.cell.height() << " scaled " << c.scale);
            expectSameImage(draw(true), draw(false), 4);
        }
}

TEST(TermBoxDrawing, ArcsStayInTheirCellAndReachItsEdges)
{
    // Cells of even and odd sizes, with lines one and two pixels thick: the middle sits off
    // centre in some, and an arm of the curve may have no length.
    const QSize sizes[] = {{4, 8}, {7, 15}, {8, 16}, {10, 21}, {13, 26}, {17, 34}};
    for (const QSize size : sizes)
        for (char32_t ch = 0x256D; ch <= 0x2570; ++ch) {
            SCOPED_TRACE(testing::Message()
                         << std::hex << uint32_t(ch) << std::dec << " in " << size.width() << "x" << size.height());
            const int margin = 8;
            QImage image(size + QSize(2 * margin, 2 * margin), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            const QRect cell(QPoint(margin, margin), size);
            QPainter painter(&image);
            TermBoxDrawing::draw(painter, ch, cell, Qt::white);
            painter.end();
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (!cell.contains(x, y)) {
                        ASSERT_EQ(qAlpha(image.pixel(x, y)), 0) << "ink at " << x - margin << "," << y - margin;
                    }
            // The arms end on the edges where ─ and │ meet them.
            const bool right = ch == 0x256D || ch == 0x2570;
            const bool down = ch == 0x256D || ch == 0x256E;
            auto inked = [&](int x0, int y0, int dx, int dy, int length) {
                for (int i = 0; i < length; ++i)
                    if (qAlpha(image.pixel(x0 + i * dx, y0 + i * dy)) > 128)
                        return true;
                return false;
            };
            EXPECT_TRUE(inked(right ? cell.right() : cell.left(), cell.top(), 0, 1, size.height()));
            EXPECT_TRUE(inked(cell.left(), down ? cell.bottom() : cell.top(), 1, 0, size.width()));
        }
}
