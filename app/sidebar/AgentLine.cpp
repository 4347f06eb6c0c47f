/*
 * Chooses the texts and widths of an agent's row from the agent alone, without touching the Store
 * or a widget. The functions with several possible answers test them in order of precedence and
 * return the first that applies, so moving a test changes what the row says.
 */
#include "sidebar/AgentLine.h"

#include "link/Names.h"

#include <QCoreApplication>

#include <algorithm>

namespace corvane::AgentLine {

std::optional<QString> preview(const Agent &agent, const Cause &cause)
{
    const bool working = agent.status == Status::working;
    if (working && agent.step)
        return agent.step->phrase();
    if (agent.permissions && !agent.permissions->isEmpty())
        return agent.permissions->first().summary();
    // An empty `cause` is allowed: the agent's last words are tried instead.
    if (agent.status == Status::error && cause)
        return cause(agent);
    if (const std::optional<QString> said = agent.said(140))
        return said;
    if (working)
        return agent.workPhrase();
    return std::nullopt;
}

State state(const Agent &agent, bool unseen)
{
    // Waiting for the user outranks an unseen result. A shell or a working agent gets no text, but
    // only after both of those were ruled out.
    if (agent.status == Status::needsYou)
        return {State::Kind::waits, QCoreApplication::translate("AgentLine", "Te espera")};
    if (unseen)
        return {State::Kind::fresh, QStringLiteral("Nuevo")};
    if (agent.kind == Agent::Kind::shell || agent.status == Status::working)
        return {};
    return {State::Kind::label, agent.stateLabel()};
}

Widths firstLine(qreal room, qreal nameWidth, qreal nameFloor, qreal roleWidth, qreal roleFloor)
{
    constexpr qreal gap = 6;
    room = std::max<qreal>(0, room);
    // With room 200, name 150, role 80 and floors of 30, the name gets 200 - 6 - 80 = 114 and the
    // role its full 80. With room 60 the name gets its floor of 30 and the role 24, below its own
    // floor, so the role goes and the name takes all 60.
    const qreal name = std::min(nameWidth, std::max({room - gap - roleWidth, (room - gap) / 2, nameFloor}));
    const qreal role = std::min(roleWidth, room - gap - name);
    if (roleWidth <= 0 || role < roleFloor)
        return {std::min(nameWidth, room), 0};
    return {name, role};
}

QString tip(const Agent &agent, const QList<Account> &accounts)
{
    QString text = QStringLiteral("%1 · %2").arg(Names::inLine(agent.shownName()), label(agent.status));
    if (agent.accountId) {
        for (const Account &account : accounts) {
            if (account.id == *agent.accountId)
                return text + QStringLiteral(" · ") + Names::inLine(account.label);
        }
    }
    return text;
}

} // namespace corvane::AgentLine
