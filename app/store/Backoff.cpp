/*
 * Hands out a doubling pause with a ceiling: from 1 s up to 5 s, next gives 1, 2, 4, 5, 5 until
 * reset.
 */
#include "store/Backoff.h"

#include <algorithm>

namespace corvane {

// A `longest` below `first` is raised to `first`, so pauses never shrink.
Backoff::Backoff(std::chrono::milliseconds first, std::chrono::milliseconds longest)
    : m_first(first), m_longest(std::max(first, longest)), m_next(first)
{
}

std::chrono::milliseconds Backoff::next()
{
    const std::chrono::milliseconds pause = m_next;
    m_next = std::min(m_next * 2, m_longest);
    return pause;
}

void Backoff::reset()
{
    m_next = m_first;
}

} // namespace corvane
