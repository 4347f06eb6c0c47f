#include "ui/ClosesWithSubject.h"

#include <QWidget>

namespace corvane {

ClosesWithSubject *ClosesWithSubject::install(QWidget *control, std::function<bool()> holds,
                                              std::function<void()> close)
{
    return new ClosesWithSubject(control, std::move(holds), std::move(close));
}

ClosesWithSubject::ClosesWithSubject(QWidget *control, std::function<bool()> holds, std::function<void()> close)
    : QObject(control), m_control(control), m_holds(std::move(holds)), m_close(std::move(close))
{
    m_tracker.setUpdate([this] { check(); });
    m_tracker.track();
}

void ClosesWithSubject::check()
{
    if (m_closed || m_holds())
        return;
    m_closed = true;
    // Closing may end the control, and this with it: nothing of this is touched after.
    if (m_close)
        m_close();
    else if (m_control)
        m_control->close();
}

} // namespace corvane
