#include "ui/Separated.h"

#include "ui/Theme.h"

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
    if (m_items > 0)
        m_layout->addWidget(m_separator(this));
    m_layout->addWidget(item);
    ++m_items;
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
