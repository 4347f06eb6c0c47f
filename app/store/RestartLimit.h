#pragma once

#include <chrono>
#include <deque>

namespace corvane {

// How many times something that keeps failing is started again: at most `limit` restarts
// within any `window`. The one after that is refused, and the count starts afresh, so a
// later start by the user gets the same allowance again.
class RestartLimit {
public:
    using Clock = std::chrono::steady_clock;

    RestartLimit(int limit, std::chrono::milliseconds window);

    // Whether a restart at `now` is allowed; an allowed one counts.
    bool allow(Clock::time_point now = Clock::now());

private:
    int m_limit;
    std::chrono::milliseconds m_window;
    std::deque<Clock::time_point> m_restarts;
};

} // namespace corvane
