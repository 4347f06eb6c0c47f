/*
 * Lays out, paints and hit-tests the palette's rows within a single widget. layOut() records for
 * each row the top of its heading, or -1 for none, and the top of the row itself; painting and the
 * mouse handlers work from those positions. The mouse handlers only emit signals and leave the
 * picked row unchanged. The entries are held by pointer, not copied, so the list must outlive its
 * use here, and after a change to it setEntries() must run before the next paint, which indexes
 * the list by the recorded positions.
 */
#include "overview/PaletteList.h"

#include "ui/AccentState.h"
#include "ui/Icons.h"
#include "ui/Painting.h"
#include "ui/StatusLight.h"
#include "ui/Theme.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

namespace corvane {

namespace {

constexpr int margin = 6;
constexpr int entryHeight = 34;
constexpr int entryGap = 1;

QFont groupFont()
{
    return Painting::font(TextSize::micro, QFont::DemiBold);
}

// A heading has 2 pixels above it in the first row, 8 further down, and 2 below. With a font 12
// pixels high that makes 16 and 22. paintEvent() repeats the 2 and the 8 to place the text, so
// they have to change together.
int groupHeight(bool first)
{
    return (first ? 2 : 8) + QFontMetrics(groupFont()).height() + 2;
}

// The square at a row's start that holds its status light or its symbol.
QRect markOf(const QRect &row)
{
    return {row.left() + 10, row.top(), 20, row.height()};
}

} // namespace

PaletteList::PaletteList(QWidget *parent) : QWidget(parent), m_lights(new PaintedLights(this))
{
    // Without tracking, Qt sends move events only while a button is held, and hovering would go
    // unnoticed.
    setMouseTracking(true);
}

void PaletteList::setEntries(const QList<PaletteEntry> *entries, int picked)
{
    m_entries = entries;
    m_picked = picked;
    layOut();
    updateGeometry();
    update();
}

void PaletteList::layOut()
{
    m_tops.clear();
    int y = margin;
    const QList<PaletteEntry> &list = m_entries ? *m_entries : QList<PaletteEntry>();
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (i > 0)
            y += entryGap;
        int header = -1;
        // Only the previous row is compared, so a group that returns after another one gets its
        // heading again. With a 12 pixel font, a first row with a group has its heading at 6 and
        // its top at 6 + 16 + 1 = 23; the next row of that group starts at 23 + 34 + 1 = 58.
        if (!list[i].group.isEmpty() && (i == 0 || list[i - 1].group != list[i].group)) {
            header = y;
            y += groupHeight(i == 0) + entryGap;
        }
        m_tops.append({header, y});
        y += entryHeight;
    }
    // An empty list takes no height at all, not even its margins.
    m_height = list.isEmpty() ? 0 : y + margin;
    setFixedHeight(m_height);
    // This follows the loop above because rowRect() reads the positions recorded there. The
    // centres match those paintEvent() uses, and they do not depend on the widget's width.
    QList<std::pair<QPointF, Status>> lights;
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list[i].status)
            lights.append({QRectF(markOf(rowRect(int(i)))).center(), *list[i].status});
    m_lights->setLights(std::move(lights));
}

QSize PaletteList::sizeHint() const
{
    return {580, m_height};
}

// An index out of range gives a null rectangle, which contains no point.
QRect PaletteList::rowRect(int index) const
{
    if (index < 0 || index >= m_tops.size())
        return {};
    return {margin, m_tops[index].second, width() - 2 * margin, entryHeight};
}

// Margins, gaps and headings belong to no row and give -1.
int PaletteList::rowAt(const QPoint &point) const
{
    for (int i = 0; i < m_tops.size(); ++i)
        if (rowRect(i).contains(point))
            return i;
    return -1;
}

void PaletteList::mouseMoveEvent(QMouseEvent *event)
{
    const int row = rowAt(event->position().toPoint());
    // Moving within the picked row emits nothing, so the signal comes only when the pointer is
    // over a different row.
    if (row >= 0 && row != m_picked)
        emit hovered(row);
}

void PaletteList::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const int row = rowAt(event->position().toPoint());
    if (row >= 0)
        emit clicked(row);
}

void PaletteList::paintEvent(QPaintEvent *event)
{
    if (!m_entries)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = isDark(this);
    const QColor primary = palette().color(QPalette::WindowText);
    const QColor secondary = BUI::text2.resolve(dark);
    const QColor tertiary = BUI::text3.resolve(dark);
    const QFont title = Painting::font(TextSize::emphasis, QFont::Medium);
    const QFont detail = Painting::font(TextSize::body);
    const QFont small = Painting::font(TextSize::small);
    const qreal ratio = devicePixelRatioF();

    for (int i = 0; i < m_tops.size(); ++i) {
        const QRect row = rowRect(i);
        // A row with a heading is painted even when its own rectangle is outside the area to
        // update, since the heading lies above that rectangle and may be inside it.
        if (!row.intersects(event->rect()) && m_tops[i].first < 0)
            continue;
        const PaletteEntry &entry = (*m_entries)[i];
        if (m_tops[i].first >= 0) {
            painter.setFont(groupFont());
            painter.setPen(secondary);
            const int top = m_tops[i].first + (i == 0 ? 2 : 8);
            painter.drawText(QRect(margin + 10, top, row.width() - 20, QFontMetrics(groupFont()).height()),
                             Qt::AlignLeft | Qt::AlignVCenter, entry.group);
        }
        if (i == m_picked) {
            QColor fill = primary;
            fill.setAlphaF(0.08);
            painter.fillPath(Painting::rounded(row, 10), fill);
        }
        int x = row.left() + 10;
        const QRect mark = markOf(row);
        // A status wins over a symbol. With neither, the space stays empty and the titles remain
        // aligned.
        if (entry.status) {
            m_lights->paint(painter, QRectF(mark).center(), *entry.status);
        } else if (entry.symbol) {
            const QColor tint = entry.id == u"send" ? tones(AccentState::shared().accent()).ink.resolve(dark)
                                                    : secondary;
            const QPixmap icon = Icons::pixmap(*entry.symbol, 14, tint, ratio);
            const QSizeF size = icon.deviceIndependentSize();
            painter.drawPixmap(
                QPointF(mark.center().x() - size.width() / 2 + 0.5, mark.center().y() - size.height() / 2 + 0.5), icon);
        }
        x += 20 + 10;
        // The right edge moves inwards past the return icon and then the shortcut, and the title
        // and detail share what is left.
        int right = row.right() - 10;
        if (i == m_picked) {
            const QPixmap enter = Icons::pixmap(QStringLiteral("return"), 11, tertiary, ratio);
            const QSizeF size = enter.deviceIndependentSize();
            painter.drawPixmap(QPointF(right - size.width(), row.center().y() - size.height() / 2 + 0.5), enter);
            right -= int(size.width()) + 10;
        }
        if (entry.shortcut) {
            painter.setFont(small);
            painter.setPen(tertiary);
            const int w = QFontMetrics(small).horizontalAdvance(*entry.shortcut);
            painter.drawText(QRect(right - w, row.top(), w, row.height()), Qt::AlignVCenter, *entry.shortcut);
            right -= w + 8;
        }
        painter.setFont(title);
        painter.setPen(primary);
        const QFontMetrics titleMetrics(title);
        // The width is kept from going below zero for when the shortcut leaves no room.
        const QString shownTitle = titleMetrics.elidedText(entry.title, Qt::ElideRight, std::max(0, right - x));
        const int titleWidth = titleMetrics.horizontalAdvance(shownTitle);
        painter.drawText(QRect(x, row.top(), titleWidth + 1, row.height()), Qt::AlignVCenter, shownTitle);
        x += titleWidth + 10;
        // The title takes its space first, so a long one can leave the detail shortened or not
        // drawn.
        if (entry.detail && !entry.detail->isEmpty() && x < right) {
            painter.setFont(detail);
            painter.setPen(secondary);
            painter.drawText(QRect(x, row.top(), right - x, row.height()), Qt::AlignVCenter,
                             QFontMetrics(detail).elidedText(*entry.detail, Qt::ElideRight, right - x));
        }
    }
}

} // namespace corvane
