/*
 * Supplies the option cards for picking a board layout and paints the miniature on each. The
 * layouts become option entries whose value is the layout as an int; the base class takes that
 * list with a paint callback, which turns the value back into a layout and hands it to the
 * painting switch. A small helper maps picture coordinates into the box, so the switch holds
 * little but positions and colours. Theme colours are resolved with the dark flag, while the four
 * accent constants are the same in both modes.
 */
#include "board/BoardLayoutCards.h"

#include "ui/Theme.h"

#include <QPainter>
#include <QPainterPath>

namespace corvane {

namespace {

const QColor kBlue(0x4A, 0x6C, 0xF0);
const QColor kGreen(0x2F, 0xB5, 0x8A);
const QColor kPink(0xE0, 0x52, 0x7A);
const QColor kViolet(0x9B, 0x6B, 0xF2);

// Draws in the picture's own terms: x and widths in 170ths of the box, y and heights in points.
class Miniature {
public:
    Miniature(QPainter &painter, const QRectF &box, bool dark)
        : m_painter(painter), m_box(box), m_s(box.width() / 170), m_dark(dark)
    {
    }

    QRectF rect(double x, double y, double w, double h) const
    {
        // In a box 340 wide the factor is 2: x 10 lands 20 from the left edge, while y 10 stays 10
        // from the top.
        return QRectF(m_box.left() + x * m_s, m_box.top() + y, w * m_s, h);
    }

    void card(double x, double y, double w, double h)
    {
        const QRectF r = rect(x, y, w, h);
        m_painter.setPen(QPen(BUI::lineStrong.resolve(m_dark), 1));
        m_painter.setBrush(BUI::raised.resolve(m_dark));
        m_painter.drawRoundedRect(r, 4, 4);
    }

    void area(double x, double y, double w, double h, QColor color)
    {
        QPen pen(color, 1.2, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
        // Qt counts dash lengths in pen widths, so dividing by the width of 1.2 gives dashes 3
        // long and gaps of 2.
        pen.setDashPattern({3 / 1.2, 2 / 1.2});
        QColor stroke = color;
        stroke.setAlphaF(0.7);
        pen.setColor(stroke);
        QColor fill = color;
        fill.setAlphaF(0.1);
        m_painter.setPen(pen);
        m_painter.setBrush(fill);
        m_painter.drawRoundedRect(rect(x, y, w, h), 8, 8);
    }

    void solid(double x, double y, double w, double h, double radius, const QColor &color)
    {
        // Without this the outline set by an earlier card() or area() would be drawn round the
        // shape.
        m_painter.setPen(Qt::NoPen);
        m_painter.setBrush(color);
        m_painter.drawRoundedRect(rect(x, y, w, h), radius, radius);
    }

private:
    QPainter &m_painter;
    QRectF m_box;
    double m_s;
    bool m_dark;
};

std::vector<OptionCards::Option> options()
{
    std::vector<OptionCards::Option> list;
    for (BoardLayout layout : BoardLayouts::all)
        list.push_back({int(layout), BoardLayouts::name(layout), BoardLayouts::about(layout)});
    return list;
}

} // namespace

BoardLayoutCards::BoardLayoutCards(BoardLayout selection, QWidget *parent)
    : OptionCards(
        options(),
        [this](QPainter &painter, const QRectF &box, const QVariant &value) {
            // The theme is asked for at each painting rather than captured once, so a repaint
            // follows a change of mode.
            paintPicture(painter, box, BoardLayout(value.toInt()), isDark(this));
        },
        parent)
{
    // The selection must have the same int form as the values in options(), which layout() turns
    // back into a layout.
    setSelection(int(selection));
}

void BoardLayoutCards::paintPicture(QPainter &painter, const QRectF &box, BoardLayout layout, bool dark)
{
    // The helper leaves its own pens and brushes behind; the restore at the end gives the caller's
    // painter back as it was.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The pictures reach down to y 74 at any width and nothing clips them, so the box needs at
    // least that height.
    painter.fillRect(box, Theme::board.resolve(dark));
    Miniature picture(painter, box, dark);
    switch (layout) {
    case BoardLayout::free:
        for (const QPointF at : {QPointF(10, 10), QPointF(52, 18), QPointF(96, 8), QPointF(130, 22), QPointF(24, 46),
                                 QPointF(74, 50), QPointF(118, 44)})
            picture.card(at.x(), at.y(), 30, 22);
        break;
    case BoardLayout::zones:
        // Areas come before cards, since each area's translucent fill would otherwise tint the
        // cards in it.
        picture.area(6, 6, 112, 34, kBlue);
        picture.area(6, 44, 70, 30, kGreen);
        picture.area(80, 44, 38, 30, kPink);
        picture.area(122, 6, 42, 68, kViolet);
        for (const QPointF at : {QPointF(12, 12), QPointF(46, 12), QPointF(80, 12), QPointF(12, 50), QPointF(86, 50),
                                 QPointF(128, 12), QPointF(128, 42)})
            picture.card(at.x(), at.y(), 28, 20);
        break;
    case BoardLayout::columns: {
        const std::array<std::pair<double, QColor>, 3> columns{{{8, kBlue}, {62, kGreen}, {116, kPink}}};
        for (int c = 0; c < 3; ++c) {
            picture.area(columns[c].first, 6, 46, 68, columns[c].second);
            // Column c gets 3 - c cards, so 3, 2 and 1. The lowest one ends at 12 + 22 * 2 + 16 =
            // 72, inside the area that ends at 74.
            for (int i = 0; i < 3 - c; ++i)
                picture.card(columns[c].first + 6, 12 + 22 * i, 34, 16);
        }
        break;
    }
    case BoardLayout::status: {
        const std::array<std::pair<double, QColor>, 3> bars{
            {{8, Theme::luceroRing.resolve(dark)}, {62, kBlue}, {116, kGreen}}};
        const std::array<int, 3> counts{2, 3, 2};
        for (int c = 0; c < 3; ++c) {
            picture.solid(bars[c].first, 6, 46, 5, 2.5, bars[c].second);
            for (int i = 0; i < counts[c]; ++i)
                picture.card(bars[c].first, 16 + 20 * i, 46, 15);
        }
        break;
    }
    case BoardLayout::tabs:
        // A radius of half the height rounds the tabs into full capsules; neither number scales
        // with the box, so that holds at every width.
        picture.solid(8, 7, 42, 9, 4.5, kBlue);
        picture.solid(54, 7, 36, 9, 4.5, BUI::softHover.resolve(dark));
        picture.solid(96, 7, 36, 9, 4.5, BUI::softHover.resolve(dark));
        for (const double x : {10.0, 62.0, 114.0})
            picture.card(x, 24, 46, 48);
        break;
    }
    painter.restore();
}

} // namespace corvane
