#include "ui/ClearLayout.h"

#include <QLayout>
#include <QWidget>

namespace corvane {

void clearLayout(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        } else if (QLayout *inner = item->layout()) {
            // A nested layout is its own item.
            clearLayout(inner);
        }
        delete item;
    }
}

} // namespace corvane
