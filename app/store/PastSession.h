#pragma once

#include "link/Agent.h"

#include <QByteArrayView>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace corvane {

// One saved conversation as the runner lists it: this application's agents' and those
// started elsewhere.
struct PastSession {
    QString id; // sent back as "session" when resuming
    QString title;
    double updatedAt = 0; // seconds since 1970
    qint64 prompts = 0;
    std::optional<QString> source;
    QString projectId;
    Agent::Kind kind = Agent::Kind::claude;
    std::optional<QString> accountId;
    std::optional<QString> agentId; // the agent that holds it open now

    // Where it was started ("VS Code", "JetBrains", "App de Claude", "SDK"); none when the
    // source says nothing we know.
    std::optional<QString> origin() const;

    bool operator==(const PastSession &) const = default;
};

// The reply of "api/sessions", {"sessions": […]}, in the runner's order. One bad element fails
// it all: a `DecodeError` naming the field.
QList<PastSession> decodePastSessions(QByteArrayView json);

// The new agent's body that goes on with `session`: in an isolated copy of the project when
// `isolated`, else in the project itself.
QJsonObject resumeBody(const PastSession &session, bool isolated);

} // namespace corvane
