#pragma once

namespace corvane {

// Keep-awake, re-evaluated after every changed snapshot.
class KeepAwake {
public:
    virtual ~KeepAwake() = default;

    virtual void refresh() = 0;
};

} // namespace corvane
