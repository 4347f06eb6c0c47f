/*
 * Builds the runner's HTML pages and the login that leads to them. login() checks the token and
 * answers with a redirect and a cookie holding m_session, which hasSession() later looks for.
 * page() sees only the query, so asking hasSession() is up to the caller; it picks the activity
 * list or one agent's page. Both draw on the runner's snapshot at the time of the request.
 */
#include "runner/Pages.h"

#include "runner/AgentPage.h"
#include "runner/AgentRegistry.h"
#include "runner/Runner.h"
#include "runner/StatusLabel.h"
#include "runner/Terminal.h"
#include "runner/Token.h"
#include "runner/WireKeys.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace corvane::runner {

namespace {

QString escaped(const QString &text)
{
    // Escapes <, >, & and the double quote but not the single quote, so the result fits element
    // text and double-quoted attributes only.
    return text.toHtmlEscaped();
}

// The frame of every page: colours for the look, and the bridge to the client.
QString document(const QString &title, const QString &body, bool dark)
{
    const QString colours = dark ? QStringLiteral("--bg:#1c1c1e;--fg:#f2f2f7;--dim:#98989f;--line:#3a3a3c")
                                 : QStringLiteral("--bg:#ffffff;--fg:#1c1c1e;--dim:#6e6e73;--line:#e5e5ea");
    // The title is escaped here, but `body` goes in as HTML, so its builder must escape any text
    // in it. One arg() call fills all three places, which keeps a "%1" inside the body from being
    // replaced.
    return QStringLiteral(
               "<!doctype html><html lang=\"es\"><head><meta charset=\"utf-8\"><title>%1</title>"
               "<meta name=\"viewport\" content=\"width=device-width\"><style>:root{%2}"
               "body{font:14px system-ui,sans-serif;background:var(--bg);color:var(--fg);margin:16px}"
               "h1{font-size:18px;margin:0 0 4px}.dim{color:var(--dim)}"
               "pre{white-space:pre-wrap;border:1px solid var(--line);border-radius:8px;padding:8px;"
               "max-height:60vh;overflow:auto;font:12px ui-monospace,monospace}"
               "li{padding:6px 0;border-bottom:1px solid var(--line);list-style:none;cursor:pointer}"
               "ul{padding:0}form{display:flex;gap:8px}input{flex:1;padding:6px}</style>"
               "<script>function bridge(m){try{window.webkit.messageHandlers.corvane.postMessage(m)}catch(e){}}"
               "</script></head><body>%3</body></html>")
        .arg(escaped(title), colours, body);
}

} // namespace

Pages::Pages(Runner &runner, const Token &token)
    : m_runner(runner), m_token(token), m_session(Token::generate().value())
{
}

QString Pages::safeNext(const QString &next)
{
    // Only "/…" on this origin: not "//host", not "/\host", no scheme, no control characters.
    static const QRegularExpression control(QStringLiteral("[\\x00-\\x1f\\x7f]"));
    if (!next.startsWith(u'/') || next.startsWith(QLatin1String("//")) || next.startsWith(QLatin1String("/\\"))
        || next.contains(control))
        return QStringLiteral("/");
    return next;
}

QString Pages::plainText(const QByteArray &output)
{
    // The order matters: whole sequences are tried first, then bare two-character escapes, so an
    // unterminated string loses just its introducer and its text stays. ESC[31mrojo ESC[0m loses
    // both colour codes, and "\r\n" becomes "\n".
    static const QRegularExpression sequences(QStringLiteral(
        "\\x1b\\[[0-?]*[ -/]*[@-~]|\\x1b\\][^\\x07\\x1b]*(?:\\x07|\\x1b\\\\)|\\x1b[PX^_][^\\x1b]*\\x1b\\\\|\\x1b[@-Z\\\\-_]|\\r"));
    return QString::fromUtf8(output).remove(sequences);
}

bool Pages::hasSession(const QByteArray &cookieHeader) const
{
    for (const QByteArray &part : cookieHeader.split(';')) {
        const QByteArray pair = part.trimmed();
        // The "=" is part of the prefix, so a longer cookie name that begins the same does not
        // match. The first cookie of this name decides; later ones are not tried.
        if (pair.startsWith(cookieName + '='))
            return constantTimeEquals(pair.mid(cookieName.size() + 1), m_session);
    }
    return false;
}

Reply Pages::login(const QUrlQuery &query) const
{
    if (!m_token.matches(query.queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded).toUtf8()))
        return {401,
                document(QStringLiteral("Corvane"), QStringLiteral("<p>La clave no es válida.</p>"), false).toUtf8(),
                QByteArrayLiteral("text/html; charset=utf-8")};
    Reply reply{302, {}, QByteArrayLiteral("text/html; charset=utf-8")};
    // Decoded before safeNext() looks at it, so "%0a" is seen as a line break and refused, and
    // none reaches the Location header.
    reply.location = safeNext(query.queryItemValue(QStringLiteral("next"), QUrl::FullyDecoded)).toUtf8();
    // Carries the session value, not the token the client sent. With no Max-Age or Expires it
    // lasts only as long as the browser's session.
    reply.cookie = cookieName + '=' + m_session + "; Path=/; HttpOnly; SameSite=Strict";
    return reply;
}

Reply Pages::page(const QUrlQuery &query) const
{
    const bool dark = query.queryItemValue(QStringLiteral("look")) == QLatin1String("dark");
    const QString agent = query.queryItemValue(QStringLiteral("embed"), QUrl::FullyDecoded);
    // An empty result means that no agent has this id and becomes the 404 below; activity() always
    // returns a full document.
    const QString html = agent.isEmpty() ? activity(dark) : agentPage(agent, dark);
    return {html.isEmpty() ? 404 : 200,
            (html.isEmpty() ? document(QStringLiteral("Corvane"), QStringLiteral("<p>No existe ese agente.</p>"), dark)
                            : html)
                .toUtf8(),
            QByteArrayLiteral("text/html; charset=utf-8")};
}

QString Pages::activity(bool dark) const
{
    const QJsonObject snapshot = m_runner.snapshot();
    // Names by project id, gathered once so that each agent's row needs only a lookup. An unknown
    // project id yields an empty name.
    QHash<QString, QString> projectNames;
    for (const QJsonValue &project : snapshot.value(key::projects).toArray())
        projectNames.insert(project[key::id].toString(), project[key::name].toString());
    QString rows;
    for (const QJsonValue &value : snapshot.value(key::agents).toArray()) {
        const QJsonObject agent = value.toObject();
        if (agent.value(QLatin1String("archived")).toBool())
            continue;
        // Every field is escaped before it enters the markup, and a single arg() call keeps a "%2"
        // in an agent's name as text. The fourth place stays empty for an agent without a detail.
        rows += QStringLiteral("<li><b>%1</b> <span class=\"dim\">· %2 · %3</span>%4</li>")
                    .arg(escaped(agent.value(key::name).toString()),
                         escaped(projectNames.value(agent.value(key::projectId).toString())),
                         escaped(statusLabel(agent.value(key::status).toString())),
                         agent.contains(QLatin1String("detail"))
                             ? QStringLiteral("<br><span class=\"dim\">%1</span>")
                                   .arg(escaped(agent.value(QLatin1String("detail")).toString()))
                             : QString());
    }
    // This paragraph also lands inside the list, so the page's script replaces it once a first
    // agent exists.
    if (rows.isEmpty())
        rows = QStringLiteral("<p class=\"dim\">Todavía no hay agentes.</p>");
    // The script fetches this same address every 3 seconds, `look` included, and swaps in the new
    // content of the element with id "agents"; that id must stay the same in both places. A
    // refused response leaves the old rows.
    const QString body =
        QStringLiteral(
            "<h1>Actividad</h1><ul id=\"agents\">%1</ul>"
            "<script>setInterval(async()=>{const r=await fetch(location.href);if(!r.ok)return;"
            "const d=new DOMParser().parseFromString(await r.text(),'text/html');"
            "document.getElementById('agents').innerHTML=d.getElementById('agents').innerHTML},3000);</script>")
            .arg(rows);
    return document(QStringLiteral("Actividad"), body, dark);
}

QString Pages::agentPage(const QString &id, bool dark) const
{
    QJsonObject agent;
    // The loop runs to the end, so a repeated id would give the last match. An object left empty
    // marks an unknown agent for page().
    for (const QJsonValue &value : m_runner.agents().snapshot())
        if (value[key::id].toString() == id)
            agent = value.toObject();
    if (agent.isEmpty())
        return {};
    const Terminal *terminal = m_runner.terminal(id);
    // An agent without a terminal gets empty output. The limit of 16384 applies to the raw output,
    // before plainText() removes the escapes, so the text shown may be shorter.
    const QString output = terminal ? plainText(terminal->recent().right(16 * 1024)) : QString();
    return AgentPage::html(agent, m_runner.snapshot(), output, dark);
}

} // namespace corvane::runner
