#pragma once

#include "support/FakeRunner.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <functional>
#include <optional>

namespace corvane::test {

class RunnerState;

// The state runner's answers: each request the application makes, applied to the state as a
// runner would apply it (a renamed agent has its new name in the next snapshot, an answered
// question leaves its agent's list), and the reads the views make besides the snapshot. A fault
// of the state file answers its route first, or makes its answer late.
class StateRoutes {
public:
    explicit StateRoutes(RunnerState &state);

    // The answer to an authorised request; 404 for a path no route knows, 405 for a method.
    FakeReply answer(const RecordedRequest &request);

    // What the runner holds of what `request` changes, as it arrives: for an edit of an agent,
    // routine or project, each field it sends as the runner holds it (null where it holds none);
    // for the removal of a project, the agents that go with it ({"agents": [ids]}). None for any
    // other request, or for an item the runner does not hold.
    std::optional<QJsonObject> held(const RecordedRequest &request) const;

private:
    using Handler = std::function<FakeReply(const QStringList &ids, const RecordedRequest &request)>;
    struct Route {
        QByteArray method;
        QStringList pattern; // "*" stands for one id
        Handler handler;
    };

    void add(const char *method, const QString &pattern, Handler handler);
    // The first fault of the state file that names the request's route.
    std::optional<QJsonObject> fault(const RecordedRequest &request) const;
    // The failure a fault answers with; none for one that only delays the route's answer.
    static std::optional<FakeReply> failure(const QJsonObject &fault);
    FakeReply route(const RecordedRequest &request);
    std::optional<FakeReply> unknownIn(const QJsonObject &body) const;
    void addAgentRoutes();
    void addProjectRoutes();
    void addOtherRoutes();

    RunnerState &m_state;
    QList<Route> m_routes;
};

} // namespace corvane::test
