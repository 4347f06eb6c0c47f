#pragma once

#include <chrono>

namespace corvane {

// The pauses between attempts at something that keeps failing: the first pause, then each one
// twice the one before, up to the longest.
class Backoff {
public:
    Backoff(std::chrono::milliseconds first, std::chrono::milliseconds longest);

    // The pause before the next attempt.
    std::chrono::milliseconds next();
    // The next pause is the first one again.
    void reset();

private:
    std::chrono::milliseconds m_first;
    std::chrono::milliseconds m_longest;
    std::chrono::milliseconds m_next;
};

} // namespace corvane
