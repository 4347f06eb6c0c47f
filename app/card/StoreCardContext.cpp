/*
 * Answers a card's questions from the Store at the moment of each call, keeping no copy of its
 * own, and passes moves and activation back to it.
 */
#include "card/StoreCardContext.h"

#include "store/BoardLayout.h"
#include "store/Store.h"

namespace corvane {

CardFace StoreCardContext::face(const Agent &agent) const
{
    return m_store.face(agent);
}

const Snapshot &StoreCardContext::snapshot() const
{
    return m_store.snapshot.peek();
}

std::optional<QDateTime> StoreCardContext::statusSince(const QString &agentID) const
{
    const QHash<QString, QDateTime> &since = m_store.statusSince();
    // A missing entry has to stay apart from a stored one: value() alone would return a null date
    // for an unknown agent.
    return since.contains(agentID) ? std::optional(since.value(agentID)) : std::nullopt;
}

std::optional<double> StoreCardContext::turnTook(const QString &agentID) const
{
    const QHash<QString, double> &took = m_store.turnTook();
    // Likewise, an unknown agent gives no value rather than a turn of 0 seconds.
    return took.contains(agentID) ? std::optional(took.value(agentID)) : std::nullopt;
}

bool StoreCardContext::zonesShown() const
{
    return BoardLayouts::drawsZones(BoardLayouts::current(m_store.defaults()));
}

const QHash<QString, QImage> &StoreCardContext::logos() const
{
    return m_store.logos.get();
}

QCoro::Task<bool> StoreCardContext::place(QString agentID, QRectF frame)
{
    return m_store.place(std::move(agentID), frame);
}

void StoreCardContext::activate(const QString &agentID)
{
    // Runs even when the agent is already selected, so activating the selected card again still
    // marks it seen.
    m_store.markSeen(agentID);
    if (m_store.selectedAgentID() != agentID)
        m_store.setSelectedAgentID(agentID);
}

} // namespace corvane
