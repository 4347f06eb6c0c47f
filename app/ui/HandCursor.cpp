/*
 * Sets a control's cursor once on install, then again whenever a filter object owned by that
 * control sees its enabled state change.
 */
#include "ui/HandCursor.h"

#include <QEvent>
#include <QWidget>

namespace corvane::HandCursor {

namespace {

void apply(QWidget *control)
{
    if (control->isEnabled())
        control->setCursor(Qt::PointingHandCursor);
    else
        control->unsetCursor();
}

class Follower : public QObject {
public:
    explicit Follower(QWidget *control) : QObject(control) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Qt sends this after the state has changed, also when a parent's change reaches the
        // control, so apply() reads the new state.
        if (event->type() == QEvent::EnabledChange)
            apply(static_cast<QWidget *>(watched));
        return false;
    }
};

} // namespace

void install(QWidget *control)
{
    apply(control);
    control->installEventFilter(new Follower(control));
}

} // namespace corvane::HandCursor
