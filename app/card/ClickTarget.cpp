#include "card/ClickTarget.h"

#include <QMouseEvent>

namespace corvane {

ClickTarget::ClickTarget(const QString &label, QWidget *parent) : QWidget(parent)
{
    setToolTip(label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    resize(0, 0);
    // It draws nothing: a paint of it would cost only Qt's work at every repaint under it.
    setUpdatesEnabled(false);
}

void ClickTarget::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    if (onPress)
        onPress(this);
}

} // namespace corvane
