/*
 * Decodes an agent's conversations and turns them into what a list can show. The bytes go through
 * the JSON schema into sessions, which shown() filters by a folded query and sorts, and ago()
 * words their times. It is all plain functions with no shared state.
 */
#include "sessions/AgentSessions.h"

#include "link/Blanks.h"
#include "link/Json.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace corvane {

namespace json {

// Has to stand before decode(), whose use of the template would otherwise come ahead of its
// specialization.
template <>
struct Schema<AgentSession> {
    static constexpr std::tuple fields{
        field("id", &AgentSession::id),
        field("title", &AgentSession::title),
        field("updatedAt", &AgentSession::updatedAt),
    };
};

} // namespace json

namespace AgentSessions {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("AgentSessions", text);
}

} // namespace

QList<AgentSession> decode(QByteArrayView json)
{
    // Owns the parsed document, so it must live until the list is built.
    simdjson::dom::parser parser;
    return json::decode<QList<AgentSession>>(parser, json);
}

QString folded(const QString &text)
{
    // Splits an accented letter into its base and marks, and the loop drops the marks: "Ñandú"
    // ends as "nandu".
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString bare;
    bare.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() != QChar::Mark_NonSpacing)
            bare.append(c);
    }
    return bare.toCaseFolded();
}

QList<AgentSession> shown(const QList<AgentSession> &sessions, const std::optional<QString> &current,
                          const QString &query)
{
    const QString needle = folded(trimmedOfBlanks(query));
    QList<AgentSession> kept;
    for (const AgentSession &session : sessions) {
        // With no current conversation the comparison holds for each id, so every untitled one is
        // left out.
        if (session.title.isEmpty() && session.id != current)
            continue;
        // An untitled current conversation passes only while the query is blank.
        if (!needle.isEmpty() && !folded(session.title).contains(needle))
            continue;
        kept << session;
    }
    std::stable_sort(kept.begin(), kept.end(),
                     [](const AgentSession &a, const AgentSession &b) { return a.updatedAt > b.updatedAt; });
    return kept;
}

QString ago(double updatedAt, double now)
{
    const double difference = std::trunc(now - updatedAt);
    // A time no clock can hold reads as now rather than as a number nobody can use.
    if (!std::isfinite(difference) || difference < 60 || difference >= 9.2e18)
        return tr("ahora");
    // In range for the cast, as the largest qint64 is about 9.22e18. Divisions round down: 3599
    // gives "59 min", 3600 "1 h", 86399 "23 h".
    const qint64 seconds = qint64(difference);
    if (seconds < 3600)
        return tr("%1 min").arg(seconds / 60);
    if (seconds < 86400)
        return tr("%1 h").arg(seconds / 3600);
    return tr("%1 d").arg(seconds / 86400);
}

} // namespace AgentSessions

} // namespace corvane
