/*
 * Sorts agents into the inbox's sections, words the line above them and moves the keyboard mark
 * through those waiting. InboxLists::of reads the Store and passes its lists to from, which keeps
 * their order within each pass. InboxMark remembers an agent id along with an index; down and up
 * settle it against the list they are given before moving, so a list that changed since the last
 * key is accounted for first.
 */
#include "shell/InboxLists.h"

#include "store/Store.h"

#include <QCoreApplication>

#include <algorithm>

namespace corvane {

namespace {

// An artifact is enough by itself: a ready agent whose pull request is neither open nor draft
// still counts if it has one.
bool underReview(const Agent &agent)
{
    if (agent.status != Status::ready)
        return false;
    const bool openPullRequest = agent.pullRequest
        && (agent.pullRequest->state == u"open" || agent.pullRequest->state == u"draft");
    return openPullRequest || agent.artifactUrl.has_value();
}

} // namespace

InboxLists InboxLists::from(const QList<Agent> &pending, const QList<Agent> &agents, const QSet<QString> &unseen)
{
    InboxLists lists;
    // Pending agents with any other status are left out of both sections.
    for (const Agent &agent : pending) {
        if (agent.status == Status::needsYou)
            lists.waiting.append(agent);
        else if (agent.status == Status::error)
            lists.failed.append(agent);
    }
    // Two passes put unseen results ahead of those under review. The ids already taken keep an
    // agent that qualifies for both, or appears twice, to a single card.
    QSet<QString> listed;
    const auto fresh = [&](const Agent &agent) {
        return unseen.contains(agent.id) && agent.status != Status::needsYou && agent.status != Status::error;
    };
    for (const Agent &agent : agents) {
        if (fresh(agent) && !listed.contains(agent.id)) {
            lists.done.append(agent);
            listed.insert(agent.id);
        }
    }
    for (const Agent &agent : agents) {
        if (underReview(agent) && !listed.contains(agent.id)) {
            lists.done.append(agent);
            listed.insert(agent.id);
        }
    }
    return lists;
}

QString InboxLists::hint() const
{
    if (!waiting.isEmpty())
        return QCoreApplication::translate("InboxLists",
                                           "Contesta desde aquí o abre su tarjeta. ↑ y ↓ eligen, Ctrl+↩ "
                                           "permite y ↩ abre su tarjeta.");
    // Nobody waits: the sections below, if any, are named, so the line never reads as if the
    // page were empty above a list.
    if (!failed.isEmpty() && !done.isEmpty())
        return QCoreApplication::translate("InboxLists",
                                           "Nadie te espera. Abajo, los agentes que tuvieron un error "
                                           "y los resultados para revisar.");
    if (!failed.isEmpty())
        return QCoreApplication::translate("InboxLists", "Nadie te espera. Abajo, los agentes que tuvieron un error.");
    if (!done.isEmpty())
        return QCoreApplication::translate("InboxLists", "Nadie te espera. Abajo, los resultados para revisar.");
    return QCoreApplication::translate("InboxLists",
                                       "Nadie te espera. Cuando un agente pida permiso, te pregunte "
                                       "algo o termine sin que lo veas, aparece aquí.");
}

InboxLists InboxLists::of(const Store &store)
{
    return from(store.pending(), store.snapshot().agents, store.unseen());
}

// With the mark on B in [A, B, C], losing A moves the index to 0 along with B, while losing B
// leaves index 1, now C. An empty list returns before the clamp, whose upper bound would be -1,
// and keeps the remembered id, so that agent gets the mark back if it returns.
std::optional<qsizetype> InboxMark::settle(const QList<Agent> &waiting)
{
    if (waiting.isEmpty())
        return std::nullopt;
    if (m_agentID) {
        const auto at = std::find_if(waiting.begin(), waiting.end(),
                                     [&](const Agent &agent) { return agent.id == *m_agentID; });
        if (at != waiting.end())
            m_index = std::distance(waiting.begin(), at);
    }
    m_index = std::clamp<qsizetype>(m_index, 0, waiting.size() - 1);
    m_agentID = waiting[m_index].id;
    return m_index;
}

// On the last entry the mark stays put and the key still counts as used; only an empty list lets
// it through.
bool InboxMark::down(const QList<Agent> &waiting)
{
    const auto index = settle(waiting);
    if (!index)
        return false;
    m_index = std::min(*index + 1, waiting.size() - 1);
    m_agentID = waiting[m_index].id;
    return true;
}

// Unlike down, this reports the key as used even when nobody waits.
bool InboxMark::up(const QList<Agent> &waiting)
{
    if (const auto index = settle(waiting)) {
        m_index = std::max<qsizetype>(*index - 1, 0);
        m_agentID = waiting[m_index].id;
    }
    return true;
}

} // namespace corvane
