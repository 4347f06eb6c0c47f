/*
 * Handles both ends of a notice's buttons: which ones a category offers, and what happens when one
 * is pressed. The two are joined by the action identifiers and by the info map, which travels with
 * the notice and is read back in respond(). respond() first deals with the actions that need no
 * agent, then sends whatever is not a request to open(), and only then turns the rest into one
 * call on the Store. A request whose runner, agent or needed values do not match is dropped
 * without a message.
 */
#include "awake/NoticeAnswers.h"

#include "store/Desktop.h"
#include "store/Store.h"

#include <QCoreApplication>
#include <QSet>
#include <QUrl>

namespace corvane {

namespace {

using Action = platform::Notification::Action;

// Gives no value for a missing key or for one of another type; a number is not converted. An empty
// string still counts as present.
std::optional<QString> stringOf(const QVariantMap &info, const QString &key)
{
    const QVariant value = info.value(key);
    return value.typeId() == QMetaType::QString ? std::optional(value.toString()) : std::nullopt;
}

} // namespace

// A third text makes an action a typed answer. A new identifier that should reach the runner must
// also be added to the set in respond(), or pressing it just opens the application.
QList<Action> buttonsOf(const QString &category, const QVariantMap &info)
{
    const Action goToAgent{QStringLiteral("go-to-agent"), NoticeAnswers::tr("Ir al agente")};
    const Action reply{QStringLiteral("reply"), NoticeAnswers::tr("Responder"),
                       NoticeAnswers::tr("Tu siguiente orden…")};
    if (category == u"permission")
        return {{QStringLiteral("allow"), NoticeAnswers::tr("Permitir")},
                {QStringLiteral("always"), NoticeAnswers::tr("Permitir en esta sesión")},
                {QStringLiteral("deny"), NoticeAnswers::tr("No permitir")}};
    if (category == u"done")
        return {reply, goToAgent};
    // Without a link the notice gets the same buttons as a finished turn.
    if (category == u"artifact") {
        if (!info.contains(QStringLiteral("link")))
            return {reply, goToAgent};
        return {reply, {QStringLiteral("open-link"), NoticeAnswers::tr("Abrir artifact")}, goToAgent};
    }
    if (category == u"plan")
        return {{QStringLiteral("plan-approve"), NoticeAnswers::tr("Aprobar el plan")},
                {QStringLiteral("plan-keep"), NoticeAnswers::tr("Seguir planeando")},
                goToAgent};
    if (category == u"retry")
        return {{QStringLiteral("retry"), NoticeAnswers::tr("Reintentar")}, goToAgent};
    if (category == u"restart")
        return {{QStringLiteral("restart"), NoticeAnswers::tr("Reanudar")}, goToAgent};
    if (category == u"woke")
        return {{QStringLiteral("resume"), NoticeAnswers::tr("Reanudar")}};
    if (category.startsWith(QStringLiteral("question."))) {
        // The identifier carries the position and not the label: "Sí" and "No" become "option.0"
        // and "option.1", followed by the typed answer. respond() looks the label up again in the
        // same list.
        QList<Action> buttons;
        const QStringList options = info.value(QStringLiteral("options")).toStringList();
        for (qsizetype i = 0; i < options.size(); ++i)
            buttons.append({QStringLiteral("option.") + QString::number(i), options[i]});
        buttons.append(
            {QStringLiteral("answer"), NoticeAnswers::tr("Otra respuesta…"), NoticeAnswers::tr("Tu respuesta")});
        return buttons;
    }
    // An unknown or empty category has no buttons.
    return {};
}

NoticeAnswers::NoticeAnswers(Store &store, std::function<void(const QStringList &)> resume)
    : m_store(store), m_resume(std::move(resume))
{
}

// Notices must record this exact form, without braces, because respond() compares the strings.
// With no server the result is empty, which also equals a notice that has no runner recorded.
QString NoticeAnswers::runnerOf(const Store &store)
{
    const auto &server = store.serverID.peek();
    return server ? server->toString(QUuid::WithoutBraces) : QString();
}

void NoticeAnswers::respond(const QString &action, const QVariantMap &info, const std::optional<QString> &text)
{
    // Any of these may be absent; each branch below checks the ones it needs.
    const auto agent = stringOf(info, QStringLiteral("agent"));
    const auto question = stringOf(info, QStringLiteral("question"));
    const auto asked = stringOf(info, QStringLiteral("asked"));
    const QString reply = text.value_or(QString()).trimmed();
    // An answer goes only to the runner that raised the notice.
    const bool sameRunner = info.value(QStringLiteral("runner")).toString() == runnerOf(m_store);

    // Handled before the agent check, because it carries a list under "resume" instead of a single
    // agent.
    if (action == u"resume") {
        if (sameRunner)
            m_resume(info.value(QStringLiteral("resume")).toStringList());
        return;
    }
    // Opens a web page on this computer, so the runner does not matter. The host must match
    // exactly in its encoded form; a subdomain or plain http is ignored.
    if (action == u"open-link") {
        const QUrl link(info.value(QStringLiteral("link")).toString());
        if (link.isValid() && link.scheme() == u"https"
            && link.host(QUrl::FullyEncoded) == QLatin1String(NoticeTexts::artifactHost))
            m_store.services().desktop->openUrl(link);
        return;
    }
    // Everything else but the answers that go to the runner opens the application.
    static const QSet<QString> requests{
        QStringLiteral("allow"),        QStringLiteral("always"),    QStringLiteral("deny"),
        QStringLiteral("plan-approve"), QStringLiteral("plan-keep"), QStringLiteral("answer"),
        QStringLiteral("reply"),        QStringLiteral("retry"),     QStringLiteral("restart")};
    // "go-to-agent" takes this way, as does any unknown identifier. The agent is left out for
    // another runner, so open() then only raises the main window.
    if (!requests.contains(action) && !action.startsWith(QStringLiteral("option."))) {
        open(info, sameRunner ? agent : std::nullopt);
        return;
    }
    if (!sameRunner || !agent)
        return;

    // These three identifiers are themselves the decisions the Store expects, so they are passed
    // on unchanged.
    if (action == u"allow" || action == u"always" || action == u"deny") {
        if (question)
            m_store.answer(*agent, *question, action, std::nullopt, std::nullopt);
    } else if (action == u"plan-approve") {
        if (question)
            m_store.answer(*agent, *question, QStringLiteral("allow"), std::nullopt, std::nullopt);
    } else if (action == u"plan-keep") {
        // Keeping on planning is a refusal of the plan, sent with a sentence that tells the agent
        // why.
        if (question)
            m_store.answer(*agent, *question, QStringLiteral("deny"), std::nullopt,
                           QCoreApplication::translate("NoticeAnswers", "La persona quiere seguir planeando."));
    } else if (action.startsWith(QStringLiteral("option."))) {
        const QStringList options = info.value(QStringLiteral("options")).toStringList();
        // Drops the seven characters of "option.", so "option.2" leaves "2" and picks the third
        // label.
        const QString rest = action.mid(7);
        bool ok = false;
        const int index = rest.toInt(&ok);
        // toInt() alone would also take a sign or leading spaces, as in "+1". It is still needed
        // for numbers too large for an int, which consist of digits but fail to convert.
        const bool decimal = !rest.isEmpty()
            && std::all_of(rest.begin(), rest.end(), [](QChar c) { return c.isDigit(); });
        if (question && asked && decimal && ok && index >= 0 && index < options.size())
            m_store.answer(*agent, *question, QStringLiteral("allow"),
                           QHash<QString, QString>{{*asked, options[index]}}, std::nullopt);
    } else if (action == u"answer") {
        // The reply was trimmed above, so one made of spaces sends nothing.
        if (question && asked && !reply.isEmpty())
            m_store.answer(*agent, *question, QStringLiteral("allow"), QHash<QString, QString>{{*asked, reply}},
                           std::nullopt);
    } else if (action == u"reply") {
        if (!reply.isEmpty())
            m_store.order(*agent, reply);
    } else if (action == u"retry") {
        m_store.order(*agent, QCoreApplication::translate("NoticeAnswers", "Sigue donde te quedaste."));
    } else if (action == u"restart") {
        // The agent may have gone since the notice appeared; then nothing is resumed.
        if (const Agent *found = m_store.snapshot.peek().findAgent(*agent))
            m_store.resume(*found);
    }
}

// Goes to the inbox if the notice asks for it, even when an agent is given. With neither page nor
// agent, the window comes up on the page it already had.
void NoticeAnswers::open(const QVariantMap &info, const std::optional<QString> &agent)
{
    if (info.value(QStringLiteral("page")).toString() == u"inbox" || !agent) {
        m_store.services().desktop->activate();
        m_store.bringUpMainWindow();
        m_store.services().desktop->activate();
        if (info.value(QStringLiteral("page")).toString() == u"inbox" && m_store.page.peek() != Page::inbox)
            m_store.setPage(Page::inbox);
        return;
    }
    m_store.services().desktop->activate();
    m_store.openFromNotification(*agent);
}

} // namespace corvane
