#pragma once

#include "link/Observation.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace corvane {

// A control that stays open on one thing of the runner (a menu, a sheet, a popover, the rename
// field) closes as soon as that thing no longer holds: gone from the runner, changed in what
// allowed the control, or another connection in use (see Held). One rule for every such control,
// so that none acts on what is no longer there. The control's actions still look their thing up
// again when they run: a change and a click can come in one turn of the event loop.
class ClosesWithSubject : public QObject {
    Q_OBJECT
public:
    // Watches `holds` for `control`, which lives as long as the control. `holds` reads observed
    // fields (a Held's get(), the Store's snapshot); it is asked at once and again whenever what it
    // read changes. When it turns false, `close` runs once: by default the control's close(),
    // which hides a menu or a popover and rejects a dialog.
    static ClosesWithSubject *install(QWidget *control, std::function<bool()> holds, std::function<void()> close = {});

private:
    ClosesWithSubject(QWidget *control, std::function<bool()> holds, std::function<void()> close);
    void check();

    QPointer<QWidget> m_control;
    std::function<bool()> m_holds;
    std::function<void()> m_close;
    UpdateTracker m_tracker;
    bool m_closed = false;
};

} // namespace corvane
