/*
 * Looks for an agent's bytes first where the last hit suggests, then in a hash of the whole old
 * list.
 */
#include "link/KeptMessage.h"

namespace corvane {

std::shared_ptr<const Agent> KeptAgentFinder::find(qsizetype index, QByteArrayView bytes)
{
    const auto count = qsizetype(m_last.agents.size());
    if (const qsizetype guess = index + m_shift; guess >= 0 && guess < count && m_last.agentBytes(guess) == bytes)
        return m_last.agents[std::size_t(guess)];
    if (++m_misses < 2)
        return nullptr;
    if (m_byBytes.isEmpty()) {
        m_byBytes.reserve(count);
        for (qsizetype i = 0; i < count; ++i)
            m_byBytes.insert(m_last.agentBytes(std::size_t(i)), i);
    }
    const auto it = m_byBytes.constFind(bytes);
    if (it == m_byBytes.cend())
        return nullptr;
    // Bytes found at old position 5 for new index 3 give a shift of 2, so index 4 tries 6 first.
    m_shift = it.value() - index;
    return m_last.agents[std::size_t(it.value())];
}

} // namespace corvane
