/*
 * Stacks widgets in a column and shows or hides the lines between them as the items come and go.
 * addItem() pairs each item after the first with the separator above it and watches the item's
 * events; showSeparators() then recomputes all the lines from the items' hidden flags.
 */
#include "ui/Separated.h"

#include "ui/Theme.h"

#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace corvane {

Separated::Separated(SeparatorFactory separator, QWidget *parent)
    : QWidget(parent), m_separator(std::move(separator)), m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
}

void Separated::addItem(QWidget *item)
{
    if (m_items > 0) {
        QWidget *separator = m_separator(this);
        m_layout->addWidget(separator);
        m_below.append(std::pair(separator, item));
    } else {
        m_first = item;
    }
    m_layout->addWidget(item);
    item->installEventFilter(this);
    ++m_items;
    showSeparators();
}

bool Separated::eventFilter(QObject *watched, QEvent *event)
{
    // These two events follow an item's own show or hide even while the column itself is off
    // screen, matching isHidden() below.
    if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)
        showSeparators();
    return QWidget::eventFilter(watched, event);
}

void Separated::showSeparators()
{
    // A line goes above a shown item only when a shown item is already above it.
    bool above = m_first && !m_first->isHidden();
    for (const auto &[separator, item] : m_below) {
        const bool shown = !item->isHidden();
        separator->setVisible(shown && above);
        // With A shown, B hidden and C shown, B's line hides and C's stays, leaving one line.
        above = above || shown;
    }
}

Hairline::Hairline(QWidget *parent) : QWidget(parent)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void Hairline::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), BUI::line.resolve(this));
}

} // namespace corvane
