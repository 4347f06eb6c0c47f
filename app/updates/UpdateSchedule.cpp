#include "updates/UpdateSchedule.h"

#include "updates/UpdateEngine.h"

#include <algorithm>

namespace corvane {

UpdateSchedule::UpdateSchedule(UpdateEngine &engine, std::chrono::milliseconds interval, Clock now, QObject *parent)
    : QObject(parent), m_engine(engine), m_interval(interval), m_now(std::move(now))
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &UpdateSchedule::checkNow);
    // A check the user asked for counts too: the next one is a day after it.
    connect(&m_engine, &UpdateEngine::settingsChanged, this, [this] {
        if (m_started)
            arm();
    });
}

bool UpdateSchedule::enabled() const
{
    return m_engine.hasFeed() && !m_engine.misplaced();
}

QDateTime UpdateSchedule::due() const
{
    QDateTime last = m_engine.lastChecked().value_or(QDateTime());
    if (m_attempted.isValid() && (!last.isValid() || m_attempted > last))
        last = m_attempted;
    return last.isValid() ? last.addMSecs(m_interval.count()) : m_now();
}

void UpdateSchedule::start(bool newVersion)
{
    if (!enabled())
        return;
    m_started = true;
    if (newVersion || due() <= m_now())
        return checkNow();
    arm();
}

void UpdateSchedule::woke()
{
    if (!m_started)
        return;
    if (due() <= m_now())
        return checkNow();
    arm();
}

void UpdateSchedule::checkNow()
{
    m_attempted = m_now();
    m_engine.check(false);
    arm();
}

void UpdateSchedule::arm()
{
    // A last check dated in the future (a clock set back) waits one interval at most.
    const qint64 wait = std::clamp<qint64>(m_now().msecsTo(due()), 0, m_interval.count());
    m_timer.start(std::chrono::milliseconds(wait));
}

} // namespace corvane
