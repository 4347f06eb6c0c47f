/*
 * Keeps the times of allowed restarts, oldest first, and refuses a new one while the window is
 * full.
 */
#include "store/RestartLimit.h"

namespace corvane {

RestartLimit::RestartLimit(int limit, std::chrono::milliseconds window) : m_limit(limit), m_window(window)
{
}

bool RestartLimit::allow(Clock::time_point now)
{
    // A restart exactly `m_window` old no longer counts.
    while (!m_restarts.empty() && now - m_restarts.front() >= m_window)
        m_restarts.pop_front();
    if (int(m_restarts.size()) >= m_limit) {
        m_restarts.clear();
        return false;
    }
    m_restarts.push_back(now);
    return true;
}

} // namespace corvane
