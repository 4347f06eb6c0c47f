#pragma once

#include "link/Endpoint.h"

#include <QByteArrayView>
#include <QList>
#include <QString>

#include <QCoroTask>

#include <optional>

namespace corvane {

// One conversation of an agent, as its switcher lists it.
struct AgentSession {
    QString id;
    QString title;
    double updatedAt = 0; // seconds since 1970
    bool operator==(const AgentSession &) const = default;
};

namespace AgentSessions {

// A JSON array of conversations; one bad element fails it all with a `DecodeError`.
QList<AgentSession> decode(QByteArrayView json);

// Reads the agent's conversations; throws "No pude leer sus conversaciones." for any reply but
// 200, a TransportError without an answer and a DecodeError for a body that does not decode.
QCoro::Task<QList<AgentSession>> read(Endpoint runner, QString agentID);

// `text` without letter case and diacritics, for searching.
QString folded(const QString &text);

// What the switcher lists: titled conversations and the agent's current one, matching the
// query in their title, most recent first (ties keep the runner's order).
QList<AgentSession> shown(const QList<AgentSession> &sessions, const std::optional<QString> &current,
                          const QString &query);

// How long ago, in short: "ahora", "5 min", "3 h", "400 d".
QString ago(double updatedAt, double now);

} // namespace AgentSessions

} // namespace corvane
