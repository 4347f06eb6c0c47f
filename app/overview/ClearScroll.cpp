/*
 * Turns off the fill of each layer in turn, as one opaque layer would hide what lies behind.
 */
#include "overview/ClearScroll.h"

#include <QScrollArea>

namespace corvane {

void clearScroll(QScrollArea *area)
{
    area->setFrameShape(QFrame::NoFrame);
    area->setAutoFillBackground(false);
    area->viewport()->setAutoFillBackground(false);
    if (QWidget *content = area->widget())
        content->setAutoFillBackground(false);
}

} // namespace corvane
