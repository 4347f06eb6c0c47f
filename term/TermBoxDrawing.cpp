#include "term/TermBoxDrawing.h"

#include <QPainter>
#include <QPainterPath>

#include <array>
#include <cmath>

namespace corvane::platform::TermBoxDrawing {

namespace {

enum Weight : uint8_t { None, Light, Heavy, Double };

// The four arms of a line character, two bits each: left, right, up, down.
constexpr uint8_t arms(int left, int right, int up, int down)
{
    return uint8_t(left | right << 2 | up << 4 | down << 6);
}

// U+2500 to U+257F. Dashed lines, arcs and diagonals take their arms from here and their
// shape from the code below; the diagonals have no arms.
// clang-format off
constexpr std::array<uint8_t, 128> kLines = {
    arms(1, 1, 0, 0),
    arms(2, 2, 0, 0),
    arms(0, 0, 1, 1),
    arms(0, 0, 2, 2), // ─━│┃
    arms(1, 1, 0, 0),
    arms(2, 2, 0, 0),
    arms(0, 0, 1, 1),
    arms(0, 0, 2, 2), // ┄┅┆┇
    arms(1, 1, 0, 0),
    arms(2, 2, 0, 0),
    arms(0, 0, 1, 1),
    arms(0, 0, 2, 2), // ┈┉┊┋
    arms(0, 1, 0, 1),
    arms(0, 2, 0, 1),
    arms(0, 1, 0, 2),
    arms(0, 2, 0, 2), // ┌┍┎┏
    arms(1, 0, 0, 1),
    arms(2, 0, 0, 1),
    arms(1, 0, 0, 2),
    arms(2, 0, 0, 2), // ┐┑┒┓
    arms(0, 1, 1, 0),
    arms(0, 2, 1, 0),
    arms(0, 1, 2, 0),
    arms(0, 2, 2, 0), // └┕┖┗
    arms(1, 0, 1, 0),
    arms(2, 0, 1, 0),
    arms(1, 0, 2, 0),
    arms(2, 0, 2, 0), // ┘┙┚┛
    arms(0, 1, 1, 1),
    arms(0, 2, 1, 1),
    arms(0, 1, 2, 1),
    arms(0, 1, 1, 2), // ├┝┞┟
    arms(0, 1, 2, 2),
    arms(0, 2, 2, 1),
    arms(0, 2, 1, 2),
    arms(0, 2, 2, 2), // ┠┡┢┣
    arms(1, 0, 1, 1),
    arms(2, 0, 1, 1),
    arms(1, 0, 2, 1),
    arms(1, 0, 1, 2), // ┤┥┦┧
    arms(1, 0, 2, 2),
    arms(2, 0, 2, 1),
    arms(2, 0, 1, 2),
    arms(2, 0, 2, 2), // ┨┩┪┫
    arms(1, 1, 0, 1),
    arms(2, 1, 0, 1),
    arms(1, 2, 0, 1),
    arms(2, 2, 0, 1), // ┬┭┮┯
    arms(1, 1, 0, 2),
    arms(2, 1, 0, 2),
    arms(1, 2, 0, 2),
    arms(2, 2, 0, 2), // ┰┱┲┳
    arms(1, 1, 1, 0),
    arms(2, 1, 1, 0),
    arms(1, 2, 1, 0),
    arms(2, 2, 1, 0), // ┴┵┶┷
    arms(1, 1, 2, 0),
    arms(2, 1, 2, 0),
    arms(1, 2, 2, 0),
    arms(2, 2, 2, 0), // ┸┹┺┻
    arms(1, 1, 1, 1),
    arms(2, 1, 1, 1),
    arms(1, 2, 1, 1),
    arms(2, 2, 1, 1), // ┼┽┾┿
    arms(1, 1, 2, 1),
    arms(1, 1, 1, 2),
    arms(1, 1, 2, 2),
    arms(2, 1, 2, 1), // ╀╁╂╃
    arms(1, 2, 2, 1),
    arms(2, 1, 1, 2),
    arms(1, 2, 1, 2),
    arms(2, 2, 2, 1), // ╄╅╆╇
    arms(2, 2, 1, 2),
    arms(2, 1, 2, 2),
    arms(1, 2, 2, 2),
    arms(2, 2, 2, 2), // ╈╉╊╋
    arms(1, 1, 0, 0),
    arms(2, 2, 0, 0),
    arms(0, 0, 1, 1),
    arms(0, 0, 2, 2), // ╌╍╎╏
    arms(3, 3, 0, 0),
    arms(0, 0, 3, 3),
    arms(0, 3, 0, 1),
    arms(0, 1, 0, 3), // ═║╒╓
    arms(0, 3, 0, 3),
    arms(3, 0, 0, 1),
    arms(1, 0, 0, 3),
    arms(3, 0, 0, 3), // ╔╕╖╗
    arms(0, 3, 1, 0),
    arms(0, 1, 3, 0),
    arms(0, 3, 3, 0),
    arms(3, 0, 1, 0), // ╘╙╚╛
    arms(1, 0, 3, 0),
    arms(3, 0, 3, 0),
    arms(0, 3, 1, 1),
    arms(0, 1, 3, 3), // ╜╝╞╟
    arms(0, 3, 3, 3),
    arms(3, 0, 1, 1),
    arms(1, 0, 3, 3),
    arms(3, 0, 3, 3), // ╠╡╢╣
    arms(3, 3, 0, 1),
    arms(1, 1, 0, 3),
    arms(3, 3, 0, 3),
    arms(3, 3, 1, 0), // ╤╥╦╧
    arms(1, 1, 3, 0),
    arms(3, 3, 3, 0),
    arms(3, 3, 1, 1),
    arms(1, 1, 3, 3), // ╨╩╪╫
    arms(3, 3, 3, 3),
    arms(0, 1, 0, 1),
    arms(1, 0, 0, 1),
    arms(1, 0, 1, 0), // ╬╭╮╯
    arms(0, 1, 1, 0),
    0,
    0,
    0, // ╰╱╲╳
    arms(1, 0, 0, 0),
    arms(0, 0, 1, 0),
    arms(0, 1, 0, 0),
    arms(0, 0, 0, 1), // ╴╵╶╷
    arms(2, 0, 0, 0),
    arms(0, 0, 2, 0),
    arms(0, 2, 0, 0),
    arms(0, 0, 0, 2), // ╸╹╺╻
    arms(1, 2, 0, 0),
    arms(0, 0, 1, 2),
    arms(2, 1, 0, 0),
    arms(0, 0, 2, 1), // ╼╽╾╿
};
// clang-format on

// Dashes of the dashed lines, by character.
int dashesOf(char32_t ch)
{
    if (ch >= 0x2504 && ch <= 0x250B)
        return ch < 0x2508 ? 3 : 4;
    if (ch >= 0x254C && ch <= 0x254F)
        return 2;
    return 0;
}

// The thickness of a light line in a cell of the width.
int lightOf(int cellWidth)
{
    return std::max(1, int(std::lround(cellWidth / 8.0)));
}

// One axis of the cell: where it starts, its length, and the middle where arms meet.
struct Axis {
    int start;
    int length;
    int middle;
};

// Where a stroke of thickness `t` centred on `c` begins and ends.
std::pair<int, int> spanOf(int c, int t)
{
    return {c - t / 2, c - t / 2 + t};
}

class LineDrawer {
public:
    // Lines across `cells` cells at once where the character only runs across.
    LineDrawer(QPainter &painter, const QRect &cell, const QColor &color, int cells = 1)
        : m_painter(painter)
        , m_cell(cell)
        , m_color(color)
        , m_light(lightOf(cell.width()))
        , m_heavy(2 * m_light)
        , m_gap(m_light)
        , m_x{cell.left(), cells * cell.width(), cell.left() + cell.width() / 2}
        , m_y{cell.top(), cell.height(), cell.top() + cell.height() / 2}
    {
    }

    void lines(uint8_t code)
    {
        const auto left = Weight(code & 3), right = Weight(code >> 2 & 3);
        const auto up = Weight(code >> 4 & 3), down = Weight(code >> 6 & 3);
        arm(left, false, up, down, m_x, m_y, false);
        arm(right, true, up, down, m_x, m_y, false);
        arm(up, false, left, right, m_y, m_x, true);
        arm(down, true, left, right, m_y, m_x, true);
    }

    void dashes(uint8_t code, int count)
    {
        const bool vertical = (code & 0xF) == 0;
        const int thickness = Weight(vertical ? code >> 4 & 3 : code & 3) == Heavy ? m_heavy : m_light;
        const Axis &along = vertical ? m_y : m_x;
        const auto [lo, hi] = spanOf((vertical ? m_x : m_y).middle, thickness);
        for (int i = 0; i < count; ++i) {
            const int from = along.start + along.length * i / count;
            const int to = along.start + along.length * (i + 1) / count;
            const int gap = std::max(1, (to - from) / 3);
            fill(vertical, from + gap / 2, to - (gap - gap / 2), lo, hi);
        }
    }

    void arc(uint8_t code)
    {
        const bool right = code >> 2 & 3;
        const bool down = code >> 6 & 3;
        const qreal cx = spanOf(m_x.middle, m_light).first + m_light / 2.0;
        const qreal cy = spanOf(m_y.middle, m_light).first + m_light / 2.0;
        const qreal edgeY = down ? m_cell.top() + m_cell.height() : m_cell.top();
        const qreal edgeX = right ? m_cell.left() + m_cell.width() : m_cell.left();
        // The middle is off centre by half a pixel in cells of even size: a radius of half the
        // cell would carry the curve past the edge on one side.
        const qreal r = std::min(std::abs(edgeX - cx), std::abs(edgeY - cy));
        QPainterPath path(QPointF(cx, edgeY));
        // An arm of no length would turn the stroke's mitre back on itself, out of the cell.
        if (std::abs(edgeY - cy) > r)
            path.lineTo(cx, cy + (down ? r : -r));
        path.quadTo(QPointF(cx, cy), QPointF(cx + (right ? r : -r), cy));
        if (std::abs(edgeX - cx) > r)
            path.lineTo(edgeX, cy);
        stroke(path);
    }

    void diagonals(char32_t ch)
    {
        const QRectF box(m_cell);
        QPainterPath path;
        if (ch != 0x2572) {
            path.moveTo(box.topRight());
            path.lineTo(box.bottomLeft());
        }
        if (ch != 0x2571) {
            path.moveTo(box.topLeft());
            path.lineTo(box.bottomRight());
        }
        stroke(path);
    }

private:
    // The extent along an arm's axis that the perpendicular strokes take at the middle.
    std::pair<int, int> crossing(Weight weight, int middle) const
    {
        switch (weight) {
        case Light: return spanOf(middle, m_light);
        case Heavy: return spanOf(middle, m_heavy);
        case Double: return {spanOf(middle - m_gap, m_light).first, spanOf(middle + m_gap, m_light).second};
        case None: break;
        }
        return {middle, middle};
    }

    // One arm: from the middle to the edge it points at (`forward`: right or down). `sideLow` and
    // `sideHigh` are the perpendicular arms on either side of it.
    void arm(Weight weight, bool forward, Weight sideLow, Weight sideHigh, const Axis &along, const Axis &across,
             bool vertical)
    {
        if (weight == None)
            return;
        auto drawStroke = [&](int centre, int thickness, std::pair<int, int> joint) {
            const auto [lo, hi] = spanOf(centre, thickness);
            if (forward)
                fill(vertical, joint.first, along.start + along.length, lo, hi);
            else
                fill(vertical, along.start, joint.second, lo, hi);
        };
        const int m = along.middle;
        if (weight != Double) {
            const int thickness = weight == Heavy ? m_heavy : m_light;
            std::pair<int, int> joint = spanOf(m, thickness);
            for (const Weight side : {sideLow, sideHigh})
                if (side != None) {
                    const auto [lo, hi] = crossing(side, m);
                    joint = {std::min(joint.first, lo), std::max(joint.second, hi)};
                }
            drawStroke(across.middle, thickness, joint);
            return;
        }
        // A double arm's two strokes stop at the perpendicular double line on their own side and
        // run on to the far one otherwise, which draws corners and tees of double lines.
        const std::pair<int, int> inner = forward ? spanOf(m + m_gap, m_light) : spanOf(m - m_gap, m_light);
        const std::pair<int, int> outer = forward ? spanOf(m - m_gap, m_light) : spanOf(m + m_gap, m_light);
        for (const bool low : {true, false}) {
            const Weight own = low ? sideLow : sideHigh;
            const Weight other = low ? sideHigh : sideLow;
            std::pair<int, int> joint;
            if (own == Double)
                joint = inner;
            else if (other == Double || (own == None && other == None))
                joint = outer;
            else
                joint = crossing(own != None ? own : other, m);
            drawStroke(across.middle + (low ? -m_gap : m_gap), m_light, joint);
        }
    }

    void fill(bool vertical, int alongFrom, int alongTo, int acrossFrom, int acrossTo)
    {
        const QRect rect = vertical ? QRect(QPoint(acrossFrom, alongFrom), QPoint(acrossTo - 1, alongTo - 1))
                                    : QRect(QPoint(alongFrom, acrossFrom), QPoint(alongTo - 1, acrossTo - 1));
        m_painter.fillRect(rect, m_color);
    }

    void stroke(const QPainterPath &path)
    {
        m_painter.save();
        m_painter.setRenderHint(QPainter::Antialiasing);
        m_painter.setBrush(Qt::NoBrush);
        m_painter.setPen(QPen(m_color, m_light, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        m_painter.drawPath(path);
        m_painter.restore();
    }

    QPainter &m_painter;
    QRect m_cell;
    QColor m_color;
    int m_light;
    int m_heavy;
    int m_gap;
    Axis m_x;
    Axis m_y;
};

void drawBlock(QPainter &painter, char32_t ch, const QRect &cell, const QColor &color)
{
    const int x = cell.left(), y = cell.top(), w = cell.width(), h = cell.height();
    auto eighthsOf = [](int length, int n) { return int(std::lround(length * n / 8.0)); };
    auto fill = [&](int left, int top, int width, int height) {
        painter.fillRect(QRect(left, top, width, height), color);
    };
    if (ch == 0x2580) { // upper half
        fill(x, y, w, h / 2);
    } else if (ch <= 0x2588) { // lower eighths, up to the full block
        const int height = eighthsOf(h, int(ch - 0x2580));
        fill(x, y + h - height, w, height);
    } else if (ch <= 0x258F) { // left eighths
        fill(x, y, eighthsOf(w, int(0x2590 - ch)), h);
    } else if (ch == 0x2590) { // right half
        fill(x + w / 2, y, w - w / 2, h);
    } else if (ch <= 0x2593) { // shades
        QColor shade = color;
        shade.setAlphaF(color.alphaF() * int(ch - 0x2590) / 4.0);
        painter.fillRect(cell, shade);
    } else if (ch == 0x2594) { // upper eighth
        fill(x, y, w, eighthsOf(h, 1));
    } else if (ch == 0x2595) { // right eighth
        const int width = eighthsOf(w, 1);
        fill(x + w - width, y, width, h);
    } else { // quadrants: upper left, upper right, lower left, lower right
        static constexpr std::array<uint8_t, 10> kQuadrants = {4, 8, 1, 13, 9, 7, 11, 2, 6, 14};
        const uint8_t q = kQuadrants[ch - 0x2596];
        const int mx = w / 2, my = h / 2;
        if (q & 1)
            fill(x, y, mx, my);
        if (q & 2)
            fill(x + mx, y, w - mx, my);
        if (q & 4)
            fill(x, y + my, mx, h - my);
        if (q & 8)
            fill(x + mx, y + my, w - mx, h - my);
    }
}

} // namespace

void draw(QPainter &painter, char32_t ch, const QRect &cell, const QColor &color)
{
    if (!covers(ch) || cell.isEmpty())
        return;
    if (ch >= 0x2580) {
        drawBlock(painter, ch, cell, color);
        return;
    }
    LineDrawer drawer(painter, cell, color);
    const uint8_t code = kLines[ch - 0x2500];
    if (const int dashes = dashesOf(ch))
        drawer.dashes(code, dashes);
    else if (ch >= 0x256D && ch <= 0x2570)
        drawer.arc(code);
    else if (ch >= 0x2571 && ch <= 0x2573)
        drawer.diagonals(ch);
    else
        drawer.lines(code);
}

void drawRun(QPainter &painter, char32_t ch, const QRect &cell, int count, const QColor &color)
{
    if (!stretches(ch) || cell.isEmpty())
        return;
    if (ch >= 0x2580)
        drawBlock(painter, ch, QRect(cell.topLeft(), QSize(count * cell.width(), cell.height())), color);
    else
        LineDrawer(painter, cell, color, count).lines(kLines[ch - 0x2500]);
}

void Stamps::draw(QPainter &painter, char32_t ch, const QRect &cell, const QColor &color)
{
    // A copy stands for the stroke only where it lands on whole pixels, unscaled, and blends as
    // the stroke would.
    const QTransform &device = painter.deviceTransform();
    const bool copies = ch >= 0x256D && ch <= 0x2573 && device.type() <= QTransform::TxTranslate
        && device.dx() == std::trunc(device.dx()) && device.dy() == std::trunc(device.dy())
        && painter.compositionMode() == QPainter::CompositionMode_SourceOver && painter.opacity() == 1.0
        && cell.width() < 0x1000 && cell.height() < 0x1000;
    if (!copies) {
        TermBoxDrawing::draw(painter, ch, cell, color);
        return;
    }
    // The diagonals' square ends stick out past the cell's corners: the margin keeps them.
    const int margin = 2 * lightOf(cell.width()) + 2;
    const quint64 key = quint64(ch - 0x2500) << 56 | quint64(cell.width()) << 44 | quint64(cell.height()) << 32
        | color.rgba();
    auto found = m_pictures.constFind(key);
    if (found == m_pictures.cend()) {
        if (m_pictures.size() >= kLimit)
            m_pictures.clear();
        QImage picture(cell.size() + QSize(2 * margin, 2 * margin), QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        QPainter stroker(&picture);
        TermBoxDrawing::draw(stroker, ch, QRect(QPoint(margin, margin), cell.size()), color);
        stroker.end();
        found = m_pictures.insert(key, std::move(picture));
    }
    painter.drawImage(cell.topLeft() - QPoint(margin, margin), *found);
}

} // namespace corvane::platform::TermBoxDrawing
