/*
 * Draws the overview's filter chips, search field and key hints by hand in one widget, and reports
 * clicks on them. show() takes in the counts, filter and query; arranged() computes the boxes for
 * a width from the counts and query, and layOut() stores them for painting and for mouse hits. A
 * change of counts, query or width therefore needs layOut() before the next paint or click, while
 * the two animations change only colours and just repaint. Clicks are emitted as signals and leave
 * the state as it is, so a new filter shows once show() is called with it.
 */
#include "overview/OverviewHeader.h"

#include "ui/Icons.h"
#include "ui/Motion.h"
#include "ui/Painting.h"
#include "ui/Theme.h"

#include <QMouseEvent>
#include <QPainter>

namespace corvane {

namespace {

constexpr qreal rowHeight = 30;
constexpr qreal rowGap = 6;
// The search field's least width.
constexpr qreal leastField = 120;

// The fonts come from functions because arranged() measures with them and paintEvent() draws with
// them; a font changed in one place alone would make text overrun its box.
QFont chipFont()
{
    return Painting::font(13, QFont::Medium);
}
QFont countFont()
{
    return Painting::font(12, QFont::DemiBold);
}
QFont hintKeyFont()
{
    return Painting::font(11, QFont::DemiBold);
}
QFont hintFont()
{
    return Painting::font(12);
}

struct Hint {
    QString key;
    QString text;
};
QList<Hint> hints()
{
    return {{QStringLiteral("↩"), OverviewHeader::tr("abrir")},
            {OverviewHeader::tr("espacio"), OverviewHeader::tr("ver en el tablero")},
            {QStringLiteral("esc"), OverviewHeader::tr("cerrar")}};
}

qreal keyCapWidth(const QString &key)
{
    // The minimum equals the cap's height of 18, so a narrow key gets a square: text 7 wide gives
    // 18, text 20 wide gives 30, with 5 to spare on each side.
    return std::max(18.0, QFontMetricsF(hintKeyFont()).horizontalAdvance(key) + 10);
}

QColor faded(QColor color, qreal opacity)
{
    // Scales the alpha the colour already has, so a translucent theme colour never becomes
    // stronger: 0.5 faded by 0.5 is 0.25.
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

// Runs `motion` from `from` to `to` on the short curve.
void animate(QVariantAnimation &motion, qreal from, qreal to)
{
    // start() does nothing on an animation that is already running, so it is stopped first.
    motion.stop();
    const Motion::Timing timing = Motion::timing(Motion::easeOut(), Motion::arriveMs);
    motion.setStartValue(from);
    motion.setEndValue(to);
    motion.setEasingCurve(timing.curve);
    motion.setDuration(timing.ms);
    motion.start();
}

// Adds the same gaps as the painting loop, 5 after a key cap and 10 after its text; the last 10
// comes off, as nothing follows it. Both places have to change together.
qreal hintsWidth()
{
    qreal width = 0;
    for (const Hint &hint : hints())
        width += keyCapWidth(hint.key) + 5 + QFontMetricsF(hintFont()).horizontalAdvance(hint.text) + 10;
    return width - 10;
}

} // namespace

OverviewHeader::OverviewHeader(QWidget *parent) : QWidget(parent)
{
    // Without tracking, move events come only while a button is held, and the cursor would not
    // change on hover.
    setMouseTracking(true);
    connect(&m_chipMotion, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_chipProgress = value.toReal();
        update();
    });
    connect(&m_searchMotion, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_searchFill = value.toReal();
        update();
    });
}

void OverviewHeader::show(const OverviewContents &contents, OverviewFilter filter, const QString &query)
{
    m_counts = contents.counts;
    if (filter != m_filter) {
        m_previousFilter = m_filter;
        m_filter = filter;
        // Reset before the animation starts, so that a repaint in between does not show the new
        // chip as already selected.
        m_chipProgress = 0;
        animate(m_chipMotion, 0, 1);
    }
    // Runs only when the query turns from empty to filled or back, not at each letter, and so must
    // come before m_query is replaced. It starts from the present fill: a query cleared at 0.4
    // fades from 0.4 to 0 without a jump.
    if (query.isEmpty() != m_query.isEmpty())
        animate(m_searchMotion, m_searchFill, query.isEmpty() ? 0 : 1);
    m_query = query;
    layOut();
    update();
}

qreal OverviewHeader::selection(OverviewFilter filter) const
{
    // The two chips cross-fade: at progress 0.25 the chosen one is at 0.25 and the one before it
    // at 0.75.
    if (filter == m_filter)
        return m_chipProgress;
    return filter == m_previousFilter ? 1 - m_chipProgress : 0;
}

void OverviewHeader::resizeEvent(QResizeEvent *)
{
    layOut();
}

OverviewHeader::Arrangement OverviewHeader::arranged(qreal width) const
{
    Arrangement out;
    QList<std::pair<OverviewFilter, qreal>> wanted;
    for (const OverviewFilter filter : overviewFilters) {
        const int count = m_counts[size_t(filter)];
        // The chip for all agents stays even at zero, so wanted is never empty and wanted.first()
        // below is valid.
        if (filter != OverviewFilter::all && count < 1)
            continue;
        const qreal w = 12 + QFontMetricsF(chipFont()).horizontalAdvance(chipLabel(filter)) + 6
            + QFontMetricsF(countFont()).horizontalAdvance(QString::number(count)) + 12;
        wanted.append({filter, w});
    }
    const QString shown = m_query.isEmpty() ? tr("Escribe para buscar") : m_query;
    // Glass 11, gap 6, the text and, with a query, gap 6 and clear button 13; the 20 added below
    // is the margin of 10 at both ends. A query 100 wide gives 136, so a field of 156.
    // paintEvent() uses the same offsets.
    const qreal content = 11 + 6 + QFontMetricsF(Painting::font(13)).horizontalAdvance(shown)
        + (m_query.isEmpty() ? 0 : 6 + 13);
    const qreal fieldWanted = std::clamp(content + 20, leastField, 240.0);
    // As the row narrows, a query gives way first, down to the field's least width (its hint is
    // never cut); then the chips take more rows, the field and the key hints keeping the first
    // row's right end; the hints give way only where the first chip, the field and they no longer
    // fit on one row, at the smallest sizes. A chip that holds agents never goes: it is the only
    // way to its filter.
    const qreal hints = hintsWidth();
    const qreal fieldLeast = m_query.isEmpty() ? fieldWanted : leastField;
    // With a query, a first chip of 80 and hints of 200, this needs 80 + 12 + 120 + 12 + 200 =
    // 424.
    const bool hintsFit = wanted.first().second + 12 + fieldLeast + 12 + hints <= width;
    // The first row's room for chips, beside the field at its least width and the hints.
    const qreal firstRow = hintsFit ? width - (12 + fieldLeast + 12 + hints) : width;
    qreal x = 0;
    qreal top = 0;
    qreal firstRowRight = 0;
    for (const auto &[filter, w] : wanted) {
        // At a first-row limit of 356, a chip 80 wide at x 300 would end at 380, so it moves to
        // the next row, where the full width counts. The x > 0 test places a chip too wide for a
        // row at its start instead of wrapping again.
        if (x > 0 && x + w > (top == 0 ? firstRow : width)) {
            x = 0;
            top += rowHeight + rowGap;
        }
        out.chips.append({filter, QRectF(x, top, w, rowHeight)});
        x += w + 6;
        if (top == 0)
            firstRowRight = x - 6;
    }
    if (hintsFit) {
        out.hints = QRectF(width - hints, 0, hints, rowHeight);
        const qreal fieldRight = out.hints.left() - 12;
        // At width 700 with hints of 200 the field ends at 488. Chips ending at 300 leave 176,
        // enough for a wanted 156; chips ending at the limit of 356 leave just 120. The upper
        // bound is never under the lower, as clamp() requires.
        const qreal fieldWidth = std::clamp(fieldRight - (firstRowRight + 12), fieldLeast, fieldWanted);
        out.field = QRectF(fieldRight - fieldWidth, 0, fieldWidth, rowHeight);
    } else {
        const qreal chipsRight = x - 6;
        // After the last chip, or on a row of its own.
        const bool ownRow = chipsRight + 12 + leastField > width;
        const qreal fieldTop = ownRow ? top + rowHeight + rowGap : top;
        // The lower bound follows the width when the header is narrower than 120, so the field
        // does not stick out on the left.
        const qreal fieldWidth = std::clamp(width - (ownRow ? 0 : chipsRight + 12), std::min(leastField, width),
                                            fieldWanted);
        out.field = QRectF(width - fieldWidth, fieldTop, fieldWidth, rowHeight);
    }
    const qreal fieldTop = out.field.top();
    out.clear = m_query.isEmpty() ? QRectF()
                                  : QRectF(out.field.right() - 10 - 13, fieldTop + (rowHeight - 13) / 2, 13, 13);
    // The lowest row may be the chips' or the field's: beside the hints the field stays at 0 while
    // chips wrap. Two rows give 36 + 30 = 66.
    out.height = int(std::max(top, fieldTop) + rowHeight);
    return out;
}

// Leaves the stored boxes untouched, so a width can be tried before the widget has it.
int OverviewHeader::heightFor(int width) const
{
    return arranged(width).height;
}

void OverviewHeader::layOut()
{
    Arrangement arrangement = arranged(width());
    m_chips = std::move(arrangement.chips);
    m_field = arrangement.field;
    m_clear = arrangement.clear;
    m_hints = arrangement.hints;
}

void OverviewHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = isDark(this);
    const QColor primary = palette().color(QPalette::WindowText);
    const QColor text2 = BUI::text2.resolve(dark);
    const QColor text3 = BUI::text3.resolve(dark);

    for (const auto &[filter, box] : m_chips) {
        const qreal selected = selection(filter);
        if (selected > 0) {
            painter.fillPath(Painting::capsule(box), faded(BUI::raised.resolve(dark), selected));
            Painting::strokeInside(painter, box, box.height() / 2, faded(BUI::lineStrong.resolve(dark), selected), 1);
        }
        painter.setFont(chipFont());
        painter.setPen(mixed(text2, primary, selected));
        const QString label = chipLabel(filter);
        const qreal labelWidth = QFontMetricsF(chipFont()).horizontalAdvance(label);
        // The extra pixel keeps a fractional width from cutting the last letter.
        painter.drawText(QRectF(box.left() + 12, box.top(), labelWidth + 1, rowHeight), Qt::AlignVCenter, label);
        painter.setFont(countFont());
        painter.setPen(filter == OverviewFilter::fresh         ? Theme::fresh.resolve(dark)
                           : filter == OverviewFilter::waiting ? Theme::lucero.resolve(dark)
                                                               : text3);
        const qreal countLeft = box.left() + 12 + labelWidth + 6;
        painter.drawText(QRectF(countLeft, box.top(), box.right() - countLeft, rowHeight), Qt::AlignVCenter,
                         QString::number(m_counts[size_t(filter)]));
    }

    // The search field shows what the keys typed; it is not a text field.
    if (m_searchFill > 0)
        painter.fillPath(Painting::capsule(m_field), faded(BUI::raised.resolve(dark), m_searchFill));
    Painting::strokeInside(painter, m_field, rowHeight / 2,
                           mixed(BUI::line.resolve(dark), BUI::lineStrong.resolve(dark), m_searchFill), 1);
    const QPixmap glass = Icons::pixmap(QStringLiteral("magnifyingglass"), 11, text3, devicePixelRatioF());
    painter.drawPixmap(
        QPointF(m_field.left() + 10, m_field.top() + (rowHeight - glass.deviceIndependentSize().height()) / 2), glass);
    const qreal textLeft = m_field.left() + 10 + 11 + 6;
    // The text ends before the clear button if there is one, else at the margin; a longer query is
    // elided to that room.
    const qreal textRight = m_clear.isNull() ? m_field.right() - 10 : m_clear.left() - 6;
    const QFont font = Painting::font(13);
    painter.setFont(font);
    painter.setPen(m_query.isEmpty() ? text3 : primary);
    painter.drawText(QRectF(textLeft, m_field.top(), textRight - textLeft, rowHeight), Qt::AlignVCenter,
                     QFontMetricsF(font).elidedText(m_query.isEmpty() ? tr("Escribe para buscar") : m_query,
                                                    Qt::ElideRight, textRight - textLeft));
    if (!m_clear.isNull())
        painter.drawPixmap(m_clear.topLeft(),
                           Icons::pixmap(QStringLiteral("xmark.circle.fill"), 13, text3, devicePixelRatioF()));

    if (m_hints.isNull())
        return;
    // Applies to everything drawn after it, so the hints have to come last.
    painter.setOpacity(0.9);
    qreal x = m_hints.left();
    for (const Hint &hint : hints()) {
        const QRectF cap(x, (rowHeight - 18) / 2, keyCapWidth(hint.key), 18);
        painter.fillPath(Painting::rounded(cap, 6), BUI::soft.resolve(dark));
        painter.setPen(text2);
        painter.setFont(hintKeyFont());
        painter.drawText(cap, Qt::AlignCenter, hint.key);
        x = cap.right() + 5;
        painter.setFont(hintFont());
        const qreal w = QFontMetricsF(hintFont()).horizontalAdvance(hint.text);
        painter.drawText(QRectF(x, 0, w + 1, rowHeight), Qt::AlignVCenter, hint.text);
        x += w + 10;
    }
}

void OverviewHeader::mousePressEvent(QMouseEvent *event)
{
    // Presses on a chip or the clear button stay here; elsewhere they reach the backdrop.
    for (const auto &chip : m_chips)
        if (chip.second.contains(event->position())) {
            // Accepting the press also brings its release to this widget; an ignored press goes on
            // to the parent.
            event->accept();
            return;
        }
    // The margin of 4 widens the target of the 13 px button to 21 px; release and hover use the
    // same one.
    if (m_clear.adjusted(-4, -4, 4, 4).contains(event->position()))
        event->accept();
    else
        event->ignore();
}

void OverviewHeader::mouseReleaseEvent(QMouseEvent *event)
{
    for (const auto &[filter, box] : m_chips)
        if (box.contains(event->position())) {
            // Only a signal: m_filter keeps its value, and the chip changes its look when show()
            // brings the new filter.
            emit filterChosen(filter);
            return;
        }
    if (m_clear.adjusted(-4, -4, 4, 4).contains(event->position()))
        emit clearWanted();
}

void OverviewHeader::mouseMoveEvent(QMouseEvent *event)
{
    bool clickable = m_clear.adjusted(-4, -4, 4, 4).contains(event->position());
    for (const auto &chip : m_chips)
        clickable = clickable || chip.second.contains(event->position());
    setCursor(clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setToolTip(m_clear.adjusted(-4, -4, 4, 4).contains(event->position()) ? tr("Borrar la búsqueda (esc)") : QString());
}

} // namespace corvane
