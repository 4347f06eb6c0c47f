#include "store/BoardState.h"

#include <algorithm>

namespace corvane {

void BoardState::takeArchived(Snapshot &next)
{
    const auto isArchived = [](const Agent &agent) { return agent.archived.value_or(false); };
    // Looked at through const iterators: the list is shared with the decoded message, and a
    // mutable look would copy every agent even when none is archived.
    if (std::none_of(next.agents.cbegin(), next.agents.cend(), isArchived)) {
        m_archived.set({});
        return;
    }
    const auto firstArchived = std::stable_partition(
        next.agents.begin(), next.agents.end(), [](const Agent &agent) { return !agent.archived.value_or(false); });
    QList<Agent> nowArchived(firstArchived, next.agents.end());
    next.agents.erase(firstArchived, next.agents.end());
    m_archived.set(std::move(nowArchived));
}

std::optional<Status> BoardState::statusOf(const QString &id) const
{
    const Agent *agent = m_agents.peek(id);
    return agent ? std::optional(agent->status) : std::nullopt;
}

void BoardState::timeTurns(const QList<Agent> &next, const QDateTime &now)
{
    for (const Agent &agent : next) {
        const std::optional<Status> old = statusOf(agent.id);
        if (!old || *old == agent.status)
            continue;
        m_statusSince.insert(agent.id, now);
        if (agent.status == Status::ready) {
            if (const auto started = m_turnStarted.constFind(agent.id); started != m_turnStarted.cend()) {
                m_turnTook.insert(agent.id, started->msecsTo(now) / 1000.0);
                m_turnStarted.erase(started);
            }
        } else if (agent.status == Status::working) {
            if (*old == Status::needsYou && m_turnStarted.contains(agent.id))
                continue; // the turn goes on across the wait
            m_turnStarted.insert(agent.id, now);
            m_turnTook.remove(agent.id);
        }
    }
}

bool BoardState::replace(Snapshot next)
{
    if (!m_snapshot.set(std::move(next)))
        return false;
    m_agents.assign(m_snapshot.peek().agents, [](const Agent &agent) { return agent.id; });
    return true;
}

} // namespace corvane
