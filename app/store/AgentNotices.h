#pragma once

#include <QString>

namespace corvane {

class Store;
struct Snapshot;

// The agent notifications as the Store drives them: told of every changed
// snapshot, and told to forget an agent once the user has looked at it.
class AgentNotices {
public:
    virtual ~AgentNotices() = default;

    virtual void observe(const Snapshot &previous, const Snapshot &next, Store &store) = 0;
    virtual void clear(const QString &agentID) = 0;
};

} // namespace corvane
