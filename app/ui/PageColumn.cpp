/*
 * Builds an unparented page around one centred column; the caller takes the page and fills the
 * layout.
 */
#include "ui/PageColumn.h"

#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QWidget>

namespace corvane {

QWidget *centredColumn(QVBoxLayout *&column)
{
    auto *page = new QWidget;
    auto *centre = new QHBoxLayout(page);
    centre->setContentsMargins(Space::page, Space::xxxl, Space::page, Space::xxxl);
    centre->addStretch(1);
    auto *inner = new QWidget;
    inner->setMaximumWidth(760);
    column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::xlPlus);
    // Weight 760 against 1 gives the column nearly all the width up to its maximum; the stretches
    // share the rest.
    centre->addWidget(inner, 760);
    centre->addStretch(1);
    return page;
}

} // namespace corvane
