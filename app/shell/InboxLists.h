#pragma once

#include "link/Agent.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace corvane {

class Store;

// The three sections of the inbox page, rebuilt from the Store on every change.
struct InboxLists {
    QList<Agent> waiting; // needsYou, in sidebar order
    QList<Agent> failed; // error, in sidebar order
    QList<Agent> done; // unseen results first, then open pull requests and artifacts

    // `pending` is the Store's pending list; `agents` the snapshot's agents in its order.
    static InboxLists from(const QList<Agent> &pending, const QList<Agent> &agents, const QSet<QString> &unseen);
    static InboxLists of(const Store &store);

    bool empty() const { return waiting.isEmpty() && failed.isEmpty() && done.isEmpty(); }
    // The line under the page's title: how to answer those who wait, else what the page lists.
    QString hint() const;
    bool operator==(const InboxLists &) const = default;
};

// The keyboard mark among the waiting agents. It sticks to the agent it is on,
// so a list that changes under it never moves the mark (and Ctrl+↩) onto another
// agent's request; only when its agent leaves the list does it fall to the
// entry now at its place, clamped to the list's end.
class InboxMark {
public:
    // The marked index in `waiting`, none when the list is empty; settles the
    // mark on that agent.
    std::optional<qsizetype> settle(const QList<Agent> &waiting);

    // Arrow keys; each returns whether it consumed the key.
    bool down(const QList<Agent> &waiting);
    bool up(const QList<Agent> &waiting);

    const std::optional<QString> &agentID() const { return m_agentID; }

private:
    std::optional<QString> m_agentID;
    qsizetype m_index = 0;
};

} // namespace corvane
