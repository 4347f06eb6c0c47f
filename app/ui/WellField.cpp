/*
 * Keeps the field's base colour transparent through palette changes. Setting the palette raises
 * another change event, which ends at the check for an already transparent base.
 */
#include "ui/WellField.h"

#include <QEvent>

namespace corvane {

WellField::WellField(QWidget *parent) : FormLineField(parent)
{
    setFrame(false);
    clearBase();
}

void WellField::clearBase()
{
    QPalette p = palette();
    if (p.color(QPalette::Base) == Qt::transparent)
        return;
    p.setColor(QPalette::Base, Qt::transparent);
    setPalette(p);
}

void WellField::changeEvent(QEvent *event)
{
    FormLineField::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        clearBase();
}

} // namespace corvane
