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
// of the state file answers its route first.
class StateRoutes {
public:
    explicit StateRoutes(RunnerState &state);

    // The answer to an authorised request; 404 for a path no route knows, 405 for a method.
    FakeReply answer(const RecordedRequest &request);

private:
    using Handler = std::function<FakeReply(const QStringList &ids, const RecordedRequest &request)>;
    struct Route {
        QByteArray method;
        QStringList pattern; // "*" stands for one id
        Handler handler;
    };

    void add(const char *method, const QString &pattern, Handler handler);
    std::optional<FakeReply> fault(const RecordedRequest &request) const;
    void addAgentRoutes();
    void addProjectRoutes();
    void addOtherRoutes();

    RunnerState &m_state;
    QList<Route> m_routes;
};

} // namespace corvane::test
