/*
 * Arranges widgets in lines, one group from the left and one against the right. A single routine,
 * arrange, does both the measuring and the placing: heightForWidth runs it without moving anything
 * and setGeometry runs it for real, so the height promised matches the lines laid out. Leading
 * items are placed as they are met, while trailing ones are collected and placed afterwards. The
 * layout owns its items until takeAt hands one out, and each change to the list calls invalidate
 * so that cached sizes are dropped.
 */
#include "ui/ChipRow.h"

#include <QWidget>

#include <algorithm>

namespace corvane {

ChipRowLayout::ChipRowLayout(QWidget *parent, int gap) : QLayout(parent), m_gap(gap)
{
}

ChipRowLayout::~ChipRowLayout()
{
    // Deleting a QWidgetItem leaves its widget alone; the chips belong to their parent widget.
    for (const Chip &chip : std::as_const(m_items))
        delete chip.item;
}

void ChipRowLayout::addLeading(QWidget *chip)
{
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
    // A null result past the end is what stops loops such as clearLayout's, which takes index 0
    // until nothing is left. The caller owns the item it gets.
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem *item = m_items.takeAt(index).item;
    invalidate();
    return item;
}

int ChipRowLayout::heightForWidth(int width) const
{
    // A height of 0 does no harm, since arrange reads only the position and width of its
    // rectangle.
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
    // Between the two groups the gap replaces one spacing. Leading chips of 40 and 50 and a
    // trailing one of 60, with spacing 6 and gap 20, give 150 + 12 + 14 = 176.
    width += std::max(0, shown - 1) * spacing() + (both[0] && both[1] ? m_gap - spacing() : 0);
    const QMargins margins = contentsMargins();
    return QSize(width, height).grownBy(margins);
}

QSize ChipRowLayout::minimumSize() const
{
    // As narrow as its widest chip allows and as low as one line: how many lines it takes is
    // its height for the width it is given.
    QSize size;
    for (const Chip &chip : m_items)
        if (!chip.item->isEmpty())
            size = size.expandedTo(chip.item->minimumSize());
    return size.grownBy(contentsMargins());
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
    // A chip wider than a whole line narrows to it, as far as it can.
    const auto sizeOf = [&inner](const QLayoutItem *item) {
        QSize size = item->sizeHint();
        size.setWidth(std::max(std::min(size.width(), inner.width()), item->minimumSize().width()));
        return size;
    };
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
        const QSize size = sizeOf(chip.item);
        // The first chip of a line stays there even when too wide, or an empty line would be left
        // above it. QRect's right() is left + width - 1, hence the + 1.
        if (x > inner.left() && x + size.width() > inner.right() + 1)
            newLine();
        if (place)
            chip.item->setGeometry(QRect(QPoint(x, top), size));
        x += size.width() + space;
        lineHeight = std::max(lineHeight, size.height());
    }

    // The trailing chips, each line of them against the right edge. They stay together: beside
    // the leading chips when they all fit there, else from the next line on.
    const int right = inner.right() + 1;
    // Starting at minus one spacing counts spaces only between chips: 60 and 40 with spacing 6
    // give 106.
    int together = -space;
    for (QLayoutItem *item : std::as_const(trailing))
        together += sizeOf(item).width() + space;
    if (x > inner.left() && x - space + m_gap + together > right)
        newLine();
    qsizetype next = 0;
    while (next < trailing.size()) {
        // x still includes the spacing after the last leading chip, so it comes off before the gap
        // is added. On a line of their own the trailing chips get the full inner width.
        const int room = right - (x > inner.left() ? x - space + m_gap : inner.left());
        int width = 0;
        qsizetype end = next;
        for (; end < trailing.size(); ++end) {
            const int more = sizeOf(trailing[end]).width() + (end > next ? space : 0);
            // At least one chip is taken per line, whatever its width, so the outer loop always
            // advances.
            if (end > next && width + more > room)
                break;
            width += more;
        }
        int edge = right;
        // Walking backwards puts the last chip at the right edge and keeps the list order from
        // left to right.
        for (qsizetype i = end; i-- > next;) {
            const QSize size = sizeOf(trailing[i]);
            edge -= size.width();
            if (place)
                trailing[i]->setGeometry(QRect(QPoint(edge, top), size));
            edge -= space;
            lineHeight = std::max(lineHeight, size.height());
        }
        next = end;
        // No new line after the last chips, so lineHeight still holds their height for the result:
        // two lines of 28 with spacing 6 and no margins return 62.
        if (next < trailing.size())
            newLine();
    }
    return top + lineHeight - rect.top() + contentsMargins().bottom();
}

} // namespace corvane
