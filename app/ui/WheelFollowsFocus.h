#pragma once

#include <QObject>

class QWidget;

namespace corvane {

// The wheel changes a control's value only once the user has given that control the keyboard
// focus; over any other control it scrolls whatever holds the control (a sheet's form, a settings
// pane), as if the control were not there. One rule for every window, sheet and popover: it
// watches the whole application, so no control has to remember it.
class WheelFollowsFocus : public QObject {
    Q_OBJECT
public:
    // Puts the rule on the running application for as long as `owner` lives.
    static void install(QObject *owner);

    // Whether a turn of the wheel over `widget` would change the value it shows.
    static bool changesWithWheel(const QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};

} // namespace corvane
