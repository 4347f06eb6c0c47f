/*
 * Lays out child widgets in wrapping lines: leading chips run left to right, then trailing chips
 * fill in after them, pushed against the right edge. The arrange function does both the measuring
 * and the placing, so heightForWidth and setGeometry agree on where lines break. Both groups share
 * one list whose entries carry a flag, so an index follows insertion order, not the order on
 * screen. Items that report themselves empty, as a hidden widget's item does, take no room.
 */
#include "sheets/ChipRow.h"

#include <QWidget>

#include <algorithm>

namespace corvane {

ChipRowLayout::ChipRowLayout(QWidget *parent, int gap) : QLayout(parent), m_gap(gap)
{
}

ChipRowLayout::~ChipRowLayout()
{
    // Deletes the layout items only; the widgets belong to their parent widget.
    for (const Chip &chip : std::as_const(m_items))
        delete chip.item;
}

void ChipRowLayout::addLeading(QWidget *chip)
{
    // A QLayout subclass has to do this itself, or the chip would not become a child of the widget
    // being laid out.
    addChildWidget(chip);
    m_items.append({new QWidgetItem(chip), false});
    invalidate();
}

void ChipRowLayout::addTrailing(QWidget *chip)
{
    addChildWidget(chip);
    m_items.append({new QWidgetItem(chip), true});
    invalidate();
}

void ChipRowLayout::addItem(QLayoutItem *item)
{
    m_items.append({item, false});
    invalidate();
}

QLayoutItem *ChipRowLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items[index].item : nullptr;
}

QLayoutItem *ChipRowLayout::takeAt(int index)
{
    // Qt walks a layout by index until it gets null, so a bad index must return null. The caller
    // owns the item that is returned.
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem *item = m_items.takeAt(index).item;
    invalidate();
    return item;
}

int ChipRowLayout::heightForWidth(int width) const
{
    // The zero height does no harm, as arrange reads only the left, right and top edges.
    return arrange(QRect(0, 0, width, 0), false);
}

QSize ChipRowLayout::sizeHint() const
{
    // All on one line.
    int width = 0;
    int height = 0;
    int shown = 0;
    bool both[2] = {false, false};
    for (const Chip &chip : m_items) {
        if (chip.item->isEmpty())
            continue;
        const QSize size = chip.item->sizeHint();
        width += size.width();
        height = std::max(height, size.height());
        ++shown;
        both[chip.trailing] = true;
    }
    // Where both groups show, one of the spacings becomes the gap: three chips of 40 with spacing
    // 6 and gap 20 give 120 + 12 + 14 = 146.
    width += std::max(0, shown - 1) * spacing() + (both[0] && both[1] ? m_gap - spacing() : 0);
    const QMargins margins = contentsMargins();
    return QSize(width, height).grownBy(margins);
}

QSize ChipRowLayout::minimumSize() const
{
    // Lines can break between chips, so the widest chip sets the narrowest width, and the height
    // is the one needed at that width.
    int width = 0;
    for (const Chip &chip : m_items)
        if (!chip.item->isEmpty())
            width = std::max(width, chip.item->sizeHint().width());
    const QMargins margins = contentsMargins();
    const int outer = width + margins.left() + margins.right();
    return QSize(outer, heightForWidth(outer));
}

void ChipRowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int ChipRowLayout::arrange(const QRect &rect, bool place) const
{
    const QRect inner = rect.marginsRemoved(contentsMargins());
    const int space = spacing();
    int top = inner.top();
    int lineHeight = 0;
    int x = inner.left();
    const auto newLine = [&] {
        top += lineHeight + space;
        lineHeight = 0;
        x = inner.left();
    };

    // The leading chips, left to right.
    QList<QLayoutItem *> trailing;
    for (const Chip &chip : m_items) {
        if (chip.item->isEmpty())
            continue;
        if (chip.trailing) {
            trailing << chip.item;
            continue;
        }
        const QSize size = chip.item->sizeHint();
        // QRect::right() is the last pixel inside, hence the + 1: in an area from 0 to 99, a chip
        // of 40 at x = 60 still fits. The first chip of a line stays there however wide it is.
        if (x > inner.left() && x + size.width() > inner.right() + 1)
            newLine();
        if (place)
            chip.item->setGeometry(QRect(QPoint(x, top), size));
        x += size.width() + space;
        lineHeight = std::max(lineHeight, size.height());
    }

    // The trailing chips, each line of them against the right edge.
    qsizetype next = 0;
    while (next < trailing.size()) {
        // After a leading chip x already includes one spacing, which is swapped for the gap: with
        // a width of 200, chips ending at 100, spacing 6 and gap 20, the room is 200 - (106 - 6 +
        // 20) = 80.
        const int room = inner.right() + 1 - (x > inner.left() ? x - space + m_gap : inner.left());
        int width = 0;
        qsizetype end = next;
        while (end < trailing.size()) {
            const int more = trailing[end]->sizeHint().width() + (end > next ? space : 0);
            // The first chip is taken without a check, so each pass has at least one chip to
            // place.
            if (end > next && width + more > room)
                break;
            width += more;
            ++end;
        }
        // Only a lone first chip can exceed the room. It moves to a fresh line and is measured
        // again; x is then at the left edge, so this branch cannot repeat for it.
        if (width > room && x > inner.left()) {
            newLine();
            continue;
        }
        int right = inner.right() + 1;
        // Placing from the last chip backwards keeps their order when read left to right.
        for (qsizetype i = end; i-- > next;) {
            const QSize size = trailing[i]->sizeHint();
            right -= size.width();
            if (place)
                trailing[i]->setGeometry(QRect(QPoint(right, top), size));
            right -= space;
            lineHeight = std::max(lineHeight, size.height());
        }
        next = end;
        if (next < trailing.size())
            newLine();
    }
    // The top margin is already counted, since top started below it.
    return top + lineHeight - rect.top() + contentsMargins().bottom();
}

} // namespace corvane
