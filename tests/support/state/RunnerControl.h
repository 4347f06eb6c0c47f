#pragma once

#include "link/Endpoint.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QRectF>
#include <QString>

#include <chrono>
#include <optional>

namespace corvane::test {

// A test's handle on a state runner, in its own process or another: the state and frames it
// stores and the window's channels it holds, its channels dropped on command, and the changes it
// makes on its own (StateControl). Each call waits for the runner's answer.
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

    // The state as the runner holds it; none when it does not answer.
    std::optional<QJsonObject> state() const;
    // Sets `fields` on item `id` of the snapshot's `list` (a null removes its field); false when
    // the runner holds no such item or does not answer.
    bool change(const QString &list, const QString &id, const QJsonObject &fields) const;
    bool remove(const QString &list, const QString &id) const;
    // Appends `item` to `list` under a new id that starts with `prefix`; gives the id.
    std::optional<QString> add(const QString &list, const QJsonObject &item, const QString &prefix) const;
    // The routes that fail or answer late from now on, in the state file's form.
    void setFaults(const QJsonArray &faults) const;

private:
    Endpoint m_endpoint;
};

} // namespace corvane::test
