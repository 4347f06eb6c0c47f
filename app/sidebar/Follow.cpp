#include "sidebar/Follow.h"

#include <QLayout>
#include <QTimer>
#include <QWidget>

namespace corvane {

Follow::Follow(QObject *owner, std::function<void()> body) : QObject(owner), m_body(std::move(body))
{
}

void Follow::run()
{
    m_scheduled = false;
    m_tracking = track(m_body, [this] { schedule(); });
}

void Follow::schedule()
{
    if (m_scheduled)
        return;
    m_scheduled = true;
    // Several changes in one turn (a snapshot touches many fields) make one run.
    QTimer::singleShot(0, this, [this] {
        if (m_scheduled)
            run();
    });
}

} // namespace corvane
