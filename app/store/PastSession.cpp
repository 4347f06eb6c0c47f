/*
 * Turns the runner's JSON list of saved conversations into values, and one such value back into
 * the request body that resumes it. The schemas tie each JSON key to a member, and the decoder
 * walks them from the wrapping object down to the single sessions.
 */
#include "store/PastSession.h"

#include "link/Json.h"
#include "link/KindCodec.h"

#include <QCoreApplication>
#include <QTextBoundaryFinder>

namespace corvane {

namespace json {

template <>
struct Schema<PastSession> {
    static constexpr std::tuple fields{
        field("id", &PastSession::id),
        field("title", &PastSession::title),
        field("updatedAt", &PastSession::updatedAt),
        field("prompts", &PastSession::prompts),
        field("source", &PastSession::source),
        field("projectId", &PastSession::projectId),
        field("kind", &PastSession::kind),
        field("accountId", &PastSession::accountId),
        field("agentId", &PastSession::agentId),
    };
};

namespace {
struct PastSessionList {
    QList<PastSession> sessions;
};
} // namespace

template <>
struct Schema<PastSessionList> {
    static constexpr std::tuple fields{field("sessions", &PastSessionList::sessions)};
};

} // namespace json

namespace {

// The first `count` user-perceived characters of `text`, or all of it when shorter.
QString head(const QString &text, int count)
{
    // Counts graphemes, not UTF-16 units, so an emoji or an accented letter made of several units
    // is never cut in half.
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
    for (int i = 0; i < count; ++i) {
        // No boundary is left once the text has run out: for "abc" the fourth call returns -1 and
        // the whole text is kept.
        if (characters.toNextBoundary() < 0)
            return text;
    }
    return text.left(characters.position());
}

} // namespace

std::optional<QString> PastSession::origin() const
{
    if (!source)
        return std::nullopt;
    // The order matters when a source matches several tests: "sdk-vscode" would read as VS Code,
    // since the prefix test comes last. Matching is case-sensitive.
    if (source->contains(QLatin1String("vscode")))
        return QStringLiteral("VS Code");
    if (source->contains(QLatin1String("jetbrains")))
        return QStringLiteral("JetBrains");
    if (source->contains(QLatin1String("desktop")))
        return QCoreApplication::translate("PastSession", "App de Claude");
    if (source->startsWith(QLatin1String("sdk")))
        return QStringLiteral("SDK");
    return std::nullopt;
}

QList<PastSession> decodePastSessions(QByteArrayView json)
{
    simdjson::dom::parser parser;
    return json::decode<json::PastSessionList>(parser, json).sessions;
}

QJsonObject resumeBody(const PastSession &session, bool isolated)
{
    QJsonObject body{
        {QStringLiteral("kind"), rawText(session.kind)},
        {QStringLiteral("name"), head(session.title, 40)},
        {QStringLiteral("auto_name"), true},
        {QStringLiteral("keep_branch"), true},
        {QStringLiteral("project_id"), session.projectId},
        {QStringLiteral("session"), session.id},
        {QStringLiteral("worktree"), isolated},
    };
    // Without an account the key is left out altogether, not sent as null.
    if (session.accountId)
        body.insert(QStringLiteral("account_id"), *session.accountId);
    return body;
}

} // namespace corvane
