/*
 * Keeps the ids of finished results not yet looked at, loaded from the settings at construction
 * and written back through setUnseen, which markSeen also goes through. pending and fresh combine
 * that set with each agent's status. Status wins: an agent that waits or has failed is ranked by
 * that, even when its id is unseen too.
 */
#include "store/Attention.h"

#include "platform/Defaults.h"

#include <algorithm>
#include <limits>
#include <tuple>

namespace corvane {

const QString Attention::unseenKey = QStringLiteral("unseenResults");

Attention::Attention(platform::Defaults &defaults) : m_defaults(defaults)
{
    const QStringList ids = defaults.stringList(unseenKey);
    m_unseen.set(QSet<QString>(ids.begin(), ids.end()));
}

Attention::~Attention()
{
    m_defaults.sync();
}

bool Attention::setUnseen(QSet<QString> ids)
{
    // An equal set returns here, before the observed value or the settings are touched.
    if (ids == m_unseen.peek())
        return false;
    // A QSet has no dependable order, so sorting gives equal sets the same stored list. The copy
    // is taken before `ids` is moved from.
    QStringList sorted(ids.begin(), ids.end());
    sorted.sort();
    m_unseen.set(std::move(ids));
    m_defaults.setStringListSoon(unseenKey, sorted);
    return true;
}

bool Attention::markSeen(const QString &id)
{
    if (!m_unseen.peek().contains(id))
        return false;
    QSet<QString> ids = m_unseen.peek();
    ids.remove(id);
    return setUnseen(std::move(ids));
}

void Attention::bringUpMainWindow()
{
    // Setting an opener later does not act on a kept wish; whoever sets it has to ask
    // wantsMainWindow.
    if (m_openMainWindow)
        m_openMainWindow();
    else
        m_wantsMainWindow = true;
}

QList<Agent> Attention::pending(const QList<Agent> &agents, const QStringList &order) const
{
    QHash<QString, qsizetype> position;
    for (qsizetype i = 0; i < order.size(); ++i) {
        // A repeated id keeps its first place: with the order a, b, a, agent a stands at 0, not 2.
        if (!position.contains(order[i]))
            position.insert(order[i], i);
    }
    const QSet<QString> &ids = m_unseen.get();
    struct Ranked {
        int rank;
        qsizetype position;
        const Agent *agent;
    };
    QList<Ranked> ranked;
    for (const Agent &agent : agents) {
        int rank;
        if (agent.status == Status::needsYou)
            rank = 0;
        else if (agent.status == Status::error)
            rank = 1;
        else if (ids.contains(agent.id))
            rank = 2;
        else
            continue;
        // The largest position puts an agent missing from `order` last within its rank, yet still
        // ahead of the next rank. The pointer stays valid because `agents` outlives `ranked`.
        ranked.append({rank, position.value(agent.id, std::numeric_limits<qsizetype>::max()), &agent});
    }
    // Agents missing from `order` tie on position, so only a stable sort keeps them as they came
    // in `agents`.
    std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked &a, const Ranked &b) {
        return std::tie(a.rank, a.position) < std::tie(b.rank, b.position);
    });
    QList<Agent> result;
    result.reserve(ranked.size());
    for (const Ranked &entry : ranked)
        result.append(*entry.agent);
    return result;
}

int Attention::waiting(const QList<Agent> &agents)
{
    return int(std::count_if(agents.begin(), agents.end(),
                             [](const Agent &agent) { return agent.status == Status::needsYou; }));
}

int Attention::fresh(const QList<Agent> &agents) const
{
    const QSet<QString> &ids = m_unseen.get();
    return int(std::count_if(agents.begin(), agents.end(), [&](const Agent &agent) {
        return ids.contains(agent.id) && agent.status != Status::needsYou && agent.status != Status::error;
    }));
}

} // namespace corvane
