/*
 * Builds the HTML pages from the state at the moment of the request. Without an "embed" id it
 * lists the agents; with one it joins the agent, the snapshot and its terminal's text into the
 * runner's agent page, or answers 404.
 */
#include "support/state/StatePage.h"

#include "support/state/RunnerState.h"

#include "runner/AgentPage.h"
#include "runner/Pages.h"
#include "runner/StatusLabel.h"

#include <QJsonArray>

namespace corvane::test {

namespace {

const QByteArray html = QByteArrayLiteral("text/html; charset=utf-8");

QString activity(const QJsonObject &snapshot)
{
    QString rows;
    for (const QJsonValue &agent : snapshot.value(QStringLiteral("agents")).toArray()) {
        // Both values go in with one arg() call, so a name that contains "%2" is not taken for a
        // place to fill.
        rows += QStringLiteral("<li><b>%1</b> · %2</li>")
                    .arg(agent[QStringLiteral("name")].toString().toHtmlEscaped(),
                         runner::statusLabel(agent[QStringLiteral("status")].toString()).toHtmlEscaped());
    }
    return QStringLiteral(
               "<!doctype html><html lang=\"es\"><head><meta charset=\"utf-8\"><title>Actividad</title>"
               "</head><body style=\"font:14px system-ui,sans-serif\"><h1>Actividad</h1><ul>%1</ul></body></html>")
        .arg(rows);
}

} // namespace

namespace StatePage {

FakeReply answer(const RunnerState &state, const QUrlQuery &query)
{
    const QString id = query.queryItemValue(QStringLiteral("embed"), QUrl::FullyDecoded);
    if (id.isEmpty())
        return FakeReply::raw(activity(state.snapshot()).toUtf8(), 200, html);
    const std::optional<QJsonObject> agent = state.item(QStringLiteral("agents"), id);
    if (!agent)
        return FakeReply::raw(QStringLiteral("No existe ese agente.").toUtf8(), 404, html);
    // An agent without a "session_id" uses its own id as the name of its terminal session.
    const QString session = agent->value(QStringLiteral("session_id")).toString(id);
    const QString output = runner::Pages::plainText(state.terminal(session));
    // Any other look, or none, gives the light page.
    const bool dark = query.queryItemValue(QStringLiteral("look")) == u"dark";
    return FakeReply::raw(runner::AgentPage::html(*agent, state.snapshot(), output, dark).toUtf8(), 200, html);
}

} // namespace StatePage

} // namespace corvane::test
