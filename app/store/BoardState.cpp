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

void BoardState::timeTurns(const QDateTime &now)
{
    for (const AgentChange &change : std::as_const(m_changedAgents)) {
        if (!change.before || !change.after || change.before->status == change.after->status)
            continue;
        const QString &id = change.id;
        const Status status = change.after->status;
        m_statusSince.insert(id, now);
        if (status == Status::ready) {
            if (const auto started = m_turnStarted.constFind(id); started != m_turnStarted.cend()) {
                m_turnTook.insert(id, started->msecsTo(now) / 1000.0);
                m_turnStarted.erase(started);
            }
        } else if (status == Status::working) {
            if (change.before->status == Status::needsYou && m_turnStarted.contains(id))
                continue; // the turn goes on across the wait
            m_turnStarted.insert(id, now);
            m_turnTook.remove(id);
        }
    }
}

bool BoardState::replace(Snapshot next)
{
    // The agents as last assigned: unchanged ones in unchanged places are then compared only
    // with their counterpart.
    const QList<Agent> previous = m_snapshot.peek().agents;
    if (!m_snapshot.set(std::move(next))) {
        m_changedAgents.clear();
        return false;
    }
    const auto changes = m_agents.assign(
        m_snapshot.peek().agents, [](const Agent &agent) { return agent.id; }, &previous);
    m_changedAgents.clear();
    m_changedAgents.reserve(qsizetype(changes.size()));
    for (const auto &change : changes)
        m_changedAgents.append({change.key, change.before, m_agents.peek(change.key)});
    return true;
}

bool BoardState::clear()
{
    m_archived.set({});
    return replace(Snapshot{});
}

} // namespace corvane
