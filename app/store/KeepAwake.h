#pragma once

#include <QString>

namespace corvane {

// Keep-awake, re-evaluated after every changed snapshot.
class KeepAwake {
public:
    virtual ~KeepAwake() = default;

    virtual void refresh() = 0;

    // Keeps the machine awake until the agent's turn ends, whatever the mode; a second call
    // lets go.
    virtual void togglePin(const QString & /*agentID*/) {}
    virtual bool pinned(const QString & /*agentID*/) const { return false; }
};

} // namespace corvane
