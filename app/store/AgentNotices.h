#pragma once

#include "store/BoardState.h"

#include <QList>
#include <QString>

namespace corvane {

class Store;

// The agent notifications as the Store drives them: told of every changed
// snapshot, with the agents it changed, and told to forget an agent once the
// user has looked at it.
class AgentNotices {
public:
    virtual ~AgentNotices() = default;

    virtual void observe(const QList<BoardState::AgentChange> &changed, const Snapshot &next, Store &store) = 0;
    virtual void clear(const QString &agentID) = 0;
};

} // namespace corvane
