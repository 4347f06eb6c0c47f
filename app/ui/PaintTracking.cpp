#include "ui/PaintTracking.h"

#include <QWidget>

namespace corvane {

PaintTracking::PaintTracking(QWidget *view) : m_view(view)
{
}

void PaintTracking::scheduleRepaint(const QPointer<QWidget> &view)
{
    // QWidget::update() already merges repaints into one per event-loop turn.
    if (view)
        QMetaObject::invokeMethod(view, qOverload<>(&QWidget::update), Qt::QueuedConnection);
}

} // namespace corvane
