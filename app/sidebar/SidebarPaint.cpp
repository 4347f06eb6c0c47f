/*
 * Measures and draws the small pieces that the sidebar's rows are made of, and works out what fits
 * in a project's header. Nothing is kept between calls: colours are resolved for the widget passed
 * in, and sizes are measured each time. Each drawing function takes its width from the same
 * function that callers use for layout, so room reserved and room painted agree. For a header,
 * textFloor() gives the least width of the name, and fitHeader() drops marks, measured by
 * marksWidth(), until both fit.
 */
#include "sidebar/SidebarPaint.h"

#include "ui/AccentState.h"
#include "ui/Icons.h"
#include "ui/Painting.h"
#include "ui/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <QWidget>

#include <algorithm>

namespace corvane::SidebarPaint {

namespace {

constexpr qreal chipGap = 4;
// Applied at both ends of the chip, while the gap above stands only between parts.
constexpr qreal chipPad = 2;

QFont chipFont()
{
    return Painting::font(12);
}

// The branch part is an icon and takes the 10 that repoChip() draws it at. The others are measured
// in the font repoChip() sets for their kind; if the two differed, the parts would overlap or
// drift apart.
qreal partWidth(const RepoText::ChipPart &part)
{
    if (part.kind == RepoText::ChipPart::Kind::branch)
        return 10;
    const QFont font = part.kind == RepoText::ChipPart::Kind::pull ? Painting::font(11, QFont::Medium) : chipFont();
    return QFontMetricsF(font).horizontalAdvance(part.text);
}

} // namespace

QColor primary(const QWidget *widget)
{
    return widget->palette().color(QPalette::WindowText);
}

QColor secondary(const QWidget *widget)
{
    return BUI::text2.resolve(widget);
}

QColor tertiary(const QWidget *widget)
{
    return BUI::text3.resolve(widget);
}

QColor accentInk(const QWidget *widget)
{
    return tones(AccentState::shared().accent()).ink.resolve(widget);
}

void rowBackground(QPainter &painter, const QRectF &rect, qreal selected, qreal hover, qreal ring)
{
    // Null when the painter draws on something other than a widget, such as a pixmap. The light
    // variant of the selection colour is used then, as there is no widget to resolve it for.
    const QWidget *widget = dynamic_cast<const QWidget *>(painter.device());
    // Hover fills only what the selection leaves, at 55 percent: hover alone gives 0.55, a full
    // selection gives 1 whatever the hover, and half a selection under the pointer gives 0.775.
    const qreal fill = selected + (1 - selected) * 0.55 * std::clamp<qreal>(hover, 0, 1);
    if (fill > 0) {
        QColor color = widget ? BUI::selected.resolve(widget) : BUI::selected.light;
        // Scales the theme's own alpha instead of replacing it, so a translucent colour stays
        // translucent at full strength.
        color.setAlphaF(color.alphaF() * std::min<qreal>(fill, 1));
        painter.fillPath(Painting::rounded(rect, Radius::md + 2), color);
    }
    if (ring > 0) {
        QColor color = tones(AccentState::shared().accent()).c500;
        color.setAlphaF(color.alphaF() * std::min<qreal>(ring, 1));
        Painting::strokeInside(painter, rect, Radius::md + 2, color, 2);
    }
}

qreal countWidth(int value)
{
    const QFontMetricsF metrics(Painting::font(11, QFont::DemiBold));
    // The 12 is room around the digits, 6 a side. Narrow numbers stop at 20, a little more than
    // the lozenge's height of 18: digits 7 wide would give 19 and get 20, digits 14 wide get 26.
    return std::max<qreal>(20, metrics.horizontalAdvance(QString::number(value)) + 12);
}

QRectF count(QPainter &painter, qreal right, qreal centreY, int value, const QWidget *widget)
{
    const qreal width = countWidth(value);
    const QRectF box(right - width, centreY - 9, width, 18);
    QColor fill = primary(widget);
    fill.setAlphaF(0.07);
    painter.fillPath(Painting::capsule(box), fill);
    painter.setFont(Painting::font(11, QFont::DemiBold));
    painter.setPen(secondary(widget));
    painter.drawText(box, Qt::AlignCenter, QString::number(value));
    return box;
}

void icon(QPainter &painter, const QString &symbol, qreal size, const QColor &color, const QRectF &box)
{
    // Asks for the pixmap at the device's pixel ratio so it stays sharp. Its size is then read in
    // logical units, or the centring would be off on dense screens: 26 pixels at ratio 2 count as
    // 13.
    const QPixmap pixmap = Icons::pixmap(symbol, size, color, painter.device()->devicePixelRatioF());
    if (pixmap.isNull())
        return;
    const QSizeF shown = pixmap.deviceIndependentSize();
    painter.drawPixmap(QPointF(box.center().x() - shown.width() / 2, box.center().y() - shown.height() / 2), pixmap);
}

void chevron(QPainter &painter, const QRectF &box, bool open, const QColor &color)
{
    painter.save();
    // Turns around the box's centre: the origin moves there, the quarter turn points the right
    // chevron down, and the origin moves back. Without the save and restore, the turn would carry
    // over to whatever is painted next.
    painter.translate(box.center());
    if (open)
        painter.rotate(90);
    painter.translate(-box.center());
    icon(painter, QStringLiteral("chevron.right"), 10, color, box);
    painter.restore();
}

qreal repoChipWidth(const RepoStatus &repo, int parts)
{
    // `mid` with a length of -1 gives the whole list, which is how a negative `parts` means all. A
    // number past the end does so too.
    const QList<RepoText::ChipPart> shown = RepoText::chip(repo).mid(0, parts);
    qreal width = 2 * chipPad;
    for (const RepoText::ChipPart &part : shown)
        width += partWidth(part);
    // There is one gap fewer than parts, and the `max` keeps an empty chip from losing one. A
    // branch icon and a text 20 wide take 4 + 10 + 20 + 4 = 38.
    return width + chipGap * std::max<qsizetype>(0, shown.size() - 1);
}

QRectF repoChip(QPainter &painter, const RepoStatus &repo, qreal right, qreal centreY, const QWidget *widget, int parts)
{
    const qreal width = repoChipWidth(repo, parts);
    const QRectF box(right - width, centreY - 10, width, 20);
    qreal x = box.left() + chipPad;
    for (const RepoText::ChipPart &part : RepoText::chip(repo).mid(0, parts)) {
        QColor color = tertiary(widget);
        if (part.tone == RepoText::ChipPart::Tone::accent)
            color = accentInk(widget);
        else if (part.tone == RepoText::ChipPart::Tone::danger)
            color = Theme::danger.resolve(widget);
        const qreal w = partWidth(part);
        if (part.kind == RepoText::ChipPart::Kind::branch) {
            icon(painter, QStringLiteral("arrow.triangle.branch"), 10, color, QRectF(x, box.top(), w, box.height()));
        } else {
            painter.setFont(part.kind == RepoText::ChipPart::Kind::pull ? Painting::font(11, QFont::Medium)
                                                                        : chipFont());
            painter.setPen(color);
            // One pixel over the measured width keeps rounding from clipping the text. The next
            // part still starts from `w`, so the total matches repoChipWidth().
            painter.drawText(QRectF(x, box.top(), w + 1, box.height()), Qt::AlignLeft | Qt::AlignVCenter, part.text);
        }
        x += w + chipGap;
    }
    return box;
}

qreal textFloor(const QString &name, const QFont &font, int kept, Qt::TextElideMode mode)
{
    const QFontMetricsF metrics(font);
    if (mode != Qt::ElideRight) {
        // Cut elsewhere, the letters kept split around the "…" and need more room than at the
        // end: the least width that keeps `kept` of them, or the whole text.
        const auto keeps = [&](qreal width) {
            const QString shown = metrics.elidedText(name, mode, width);
            return shown == name || std::ranges::count_if(shown, [](QChar c) { return c.isLetterOrNumber(); }) >= kept;
        };
        // Halves the range, keeping `high` at a width that is enough: it starts at the full width,
        // where nothing is cut. This counts on a wider cut never keeping fewer letters. From 100
        // wide it takes 8 halvings to get within half a pixel.
        qreal low = 0;
        qreal high = metrics.horizontalAdvance(name);
        while (high - low > 0.5) {
            const qreal middle = (low + high) / 2;
            (keeps(middle) ? high : low) = middle;
        }
        return high + 0.5;
    }
    // Its first characters up to the `kept`-th letter: what a name keeps to tell it from another.
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, name);
    // Steps over whole graphemes, so a letter isn't parted from its combining accent. Signs and
    // spaces are kept but not counted: with 8 letters, "mi-proyecto-web" gives "mi-proyec…". A
    // name that ends first, or right at the last letter needed, counts whole.
    for (int letters = 0; letters < kept;) {
        const qsizetype from = characters.position();
        if (characters.toNextBoundary() < 0 || characters.position() >= name.size())
            return metrics.horizontalAdvance(name);
        letters += name.at(from).isLetterOrNumber() ? 1 : 0;
    }
    // The whole name can be narrower than its start with the ellipsis, when only a thin letter or
    // two would be cut; the smaller of the two widths is taken.
    const QString start = name.left(characters.position()) + QStringLiteral("…");
    // Half a pixel over, so an ellipsis cut at exactly this width keeps them.
    return std::min(metrics.horizontalAdvance(name), metrics.horizontalAdvance(start) + 0.5);
}

qreal marksWidth(const HeaderMarks &marks, const std::function<qreal(int dots)> &dotsWidth,
                 const std::function<qreal(int parts)> &chipWidth)
{
    const qreal row = dotsWidth(marks.dots);
    // The chip isn't measured at zero parts, because repoChipWidth() would still count its padding
    // and leave room for a chip that isn't there. A negative number means no chip here, not all
    // parts.
    const qreal chip = marks.chipParts > 0 ? chipWidth(marks.chipParts) : 0;
    // Dots 20 wide and a chip of 40 take 20 + 40 + 8 between them + 12 before the name = 80. With
    // no marks the result is 0, so the name gets all the room.
    const qreal taken = row + chip + (row > 0 && chip > 0 ? dotsSpace : 0);
    return taken > 0 ? taken + nameSpace : 0;
}

HeaderMarks fitHeader(qreal room, qreal nameFloor, int dots, int chipParts,
                      const std::function<qreal(int dots)> &dotsWidth, const std::function<qreal(int parts)> &chipWidth)
{
    HeaderMarks marks{dots, chipParts};
    // Each pass drops one mark and measures again. With room 150, a name floor of 80, dots of 10
    // and chip parts of 20, two dots and three parts need 180, two parts 160, one part 140, so two
    // dots and one part stay. With no marks left it stops, even if the name alone is too wide.
    while (nameFloor + marksWidth(marks, dotsWidth, chipWidth) > room) {
        if (marks.chipParts > 1)
            --marks.chipParts;
        else if (marks.dots > 0)
            --marks.dots;
        else if (marks.chipParts > 0)
            --marks.chipParts;
        else
            break;
    }
    return marks;
}

} // namespace corvane::SidebarPaint
