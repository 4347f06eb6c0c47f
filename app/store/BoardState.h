#pragma once

#include "link/Observation.h"
#include "link/Snapshot.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace corvane {

// The runner's last state as the board holds it: the live agents and projects,
// the archived agents apart, each live agent observed on its own, and the
// timings derived from status changes.
class BoardState {
public:
    const Observed<Snapshot> &snapshot() const { return m_snapshot; }
    const Observed<QList<Agent>> &archived() const { return m_archived; }
    // One live agent; a reader is woken only by a change of that agent.
    const std::optional<Agent> &agent(const QString &id) const { return m_agents.get(id); }

    // Per agent: when its status last changed, when its running turn began, how long its last turn took (s).
    const QHash<QString, QDateTime> &statusSince() const { return m_statusSince; }
    const QHash<QString, QDateTime> &turnStarted() const { return m_turnStarted; }
    const QHash<QString, double> &turnTook() const { return m_turnTook; }

    // A live agent that the last replacement changed, added (no `before`) or removed (no `after`).
    struct AgentChange {
        QString id;
        std::optional<Agent> before;
        const Agent *after = nullptr; // in the current snapshot
    };

    // Takes the archived agents out of `next` and keeps them apart.
    void takeArchived(Snapshot &next);
    // Replaces the state; returns whether it changed.
    bool replace(Snapshot next);
    // Forgets the runner's state, the archived agents with it, for a connection to another
    // runner; returns whether the live agents changed.
    bool clear();
    // The live agents that the last replacement changed; of a repeated id, the first one counts.
    const QList<AgentChange> &changedAgents() const { return m_changedAgents; }
    // Times the turns of the agents whose status the last replacement changed, as of `now`.
    void timeTurns(const QDateTime &now);

private:
    Observed<Snapshot> m_snapshot;
    Observed<QList<Agent>> m_archived;
    ObservedEach<QString, Agent> m_agents;
    QList<AgentChange> m_changedAgents;
    QHash<QString, QDateTime> m_statusSince;
    QHash<QString, QDateTime> m_turnStarted;
    QHash<QString, double> m_turnTook;
};

} // namespace corvane
