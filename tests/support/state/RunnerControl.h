#pragma once

#include "link/Endpoint.h"

#include <QHash>
#include <QRectF>
#include <QString>

#include <chrono>
#include <optional>

namespace corvane::test {

// A test's handle on a state runner, in its own process or another: the frames it stores and the
// window's channels it holds, and its channels dropped on command (StateControl). Each call
// waits for the runner's answer.
class RunnerControl {
public:
    // The runner at `endpoint`'s address, reached apart from any connection of the window's
    // (whose requests end with it).
    explicit RunnerControl(const Endpoint &endpoint) : m_endpoint(endpoint.base(), endpoint.token()) {}

    const Endpoint &endpoint() const { return m_endpoint; }
    // Every agent's frame as the runner stores it; none when the runner does not answer.
    std::optional<QHash<QString, QRectF>> frames() const;
    // The channels the window holds open (events and terminals); none when it does not answer.
    std::optional<int> streams() const;
    // Closes every channel now, and refuses new ones for `down`.
    void dropStreams(std::chrono::milliseconds down) const;

private:
    Endpoint m_endpoint;
};

} // namespace corvane::test
