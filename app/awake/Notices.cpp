/*
 * Turns agents' status changes into desktop notices. `observe` first updates the bookkeeping (turn
 * starts, withdrawals, turn lengths) and only then picks a notice. Failures, limits and requests
 * with questions go to the desk through `post`; a bare request waits in `m_unconfirmed` and a
 * finished turn in `m_ended`, each behind a clock delay whose callback reads the agents again.
 * `observe` and both callbacks compare the desk's runner with the stored one first, so nothing
 * kept for one runner is used for another.
 */
#include "awake/Notices.h"

#include "store/StoredChoice.h"

#include "link/Snapshot.h"
#include "platform/Defaults.h"
#include "store/Store.h"

#include <QUuid>

namespace corvane {

namespace {

QString agentIdentifier(const QString &agentID)
{
    return QStringLiteral("agent.") + agentID;
}

} // namespace

// The desk, the clock and the defaults are held by reference and must outlive this object; the
// destructor still calls the clock.
Notices::Notices(platform::Defaults &defaults, NoticeDesk &desk, NoticeClock &clock,
                 std::function<QList<Agent>()> current)
    : m_defaults(defaults), m_desk(desk), m_clock(clock), m_current(std::move(current)), m_runner(desk.runner())
{
}

Notices::~Notices()
{
    // A delay that fires later must not reach a gone object.
    for (const NoticeClock::Ticket ticket : std::as_const(m_unconfirmed))
        m_clock.cancel(ticket);
    if (m_flush)
        m_clock.cancel(*m_flush);
}

std::optional<QDateTime> Notices::turnStarted(const QString &agentID) const
{
    const auto it = m_turnStarted.constFind(agentID);
    return it == m_turnStarted.constEnd() ? std::nullopt : std::optional(*it);
}

bool Notices::on(const QString &key, bool fallback) const
{
    return m_defaults.boolean(key, fallback);
}

void Notices::observe(const QList<BoardState::AgentChange> &changed, const Snapshot &next, Store &store)
{
    observe(changed, next, store.selectedAgentID(), store.page.get() == Page::board);
}

void Notices::observe(const QList<BoardState::AgentChange> &changed, const Snapshot &next,
                      const std::optional<QString> &selectedAgentID, bool boardShown)
{
    // The result is not needed: after a change of runner the pass goes on with empty bookkeeping.
    stillSameRunner();
    const QDateTime now = m_clock.now();

    struct Change {
        Agent agent;
        Status from;
        std::optional<double> took;
    };
    QList<Change> changes;
    // Agents seen for the first time raise nothing; the gone ones come after the changed ones.
    for (const BoardState::AgentChange &change : changed) {
        // An agent that stays in needsYou while its questions arrive is skipped here too; a
        // confirmation still running picks them up.
        if (!change.before || !change.after || change.before->status == change.after->status)
            continue;
        const Agent &agent = *change.after;
        const Status old = change.before->status;
        // A turn interrupted by a question keeps its start.
        if (agent.status == Status::working && !(old == Status::needsYou && m_turnStarted.contains(agent.id)))
            m_turnStarted.insert(agent.id, now);
        if (old == Status::needsYou) {
            stopConfirming(agent.id);
            // `remove` stands first, so the id leaves `m_asking` even when the desk is not
            // available.
            if (m_asking.remove(agent.id) && m_desk.available())
                m_desk.withdraw(agentIdentifier(agent.id));
        }
        changes.append({agent, old, std::nullopt});
    }
    // A gone agent loses its notice whatever the kind, not just a request. Its entry in `m_ended`
    // stays, so a turn it finished is still announced.
    for (const BoardState::AgentChange &change : changed) {
        if (change.after)
            continue;
        m_turnStarted.remove(change.id);
        stopConfirming(change.id);
        m_asking.remove(change.id);
        if (m_desk.available())
            m_desk.withdraw(agentIdentifier(change.id));
    }
    // Runs before the early returns below, so a turn's start is used up even when no notice may be
    // shown. Without a known start `take` gives an invalid time and `took` stays empty; 90500 ms
    // give 90.5.
    for (Change &change : changes) {
        if (change.agent.status == Status::working || change.agent.status == Status::needsYou)
            continue;
        if (const auto started = m_turnStarted.take(change.agent.id); started.isValid())
            change.took = double(started.msecsTo(now)) / 1000.0;
    }

    if (!m_desk.available())
        return;
    const bool inFront = m_desk.inFront();
    // Notices held back here are dropped, not postponed: the next pass sees only newer changes.
    if (inFront && !on(QStringLiteral("notifyInFront"), false))
        return;
    const double minTurn = Stored::notifyMinTurn().number(m_defaults);

    for (const Change &change : std::as_const(changes)) {
        const Agent &agent = change.agent;
        // All three must hold: a selected agent still gets its notice while another page is shown.
        if (inFront && selectedAgentID == agent.id && boardShown)
            continue; // the user is looking at it
        std::optional<QString> project;
        for (const Project &candidate : next.projects) {
            if (candidate.id == agent.projectId) {
                project = candidate.name;
                break;
            }
        }
        switch (agent.status) {
        case Status::error:
            if (on(QStringLiteral("notifyError"), true))
                post(Notice::Kind::failed, agent, project, false);
            break;
        case Status::needsYou:
            if (!on(QStringLiteral("notifyNeedsYou"), true))
                break;
            // Questions already there prove the request is real, so it is posted without the
            // delay.
            if (agent.permissions && !agent.permissions->isEmpty())
                post(Notice::Kind::waiting, agent, project, true);
            else
                confirmWaiting(agent, project);
            break;
        case Status::ready:
            // Only a step straight from working counts as a finished turn; needsYou to ready
            // raises nothing.
            if (change.from != Status::working)
                break;
            // With `notifyError` off, a turn that hit the limit is still announced as finished. A
            // turn of unknown length passes the minimum: were it 10, a turn of 4.2 s would be
            // skipped, while one of 10 s or without a start is held.
            if (agent.atLimit.value_or(false) && on(QStringLiteral("notifyError"), true))
                post(Notice::Kind::atLimit, agent, project, false);
            else if (on(QStringLiteral("notifyDone"), true) && !(change.took && *change.took < minTurn))
                hold(agent, project, change.took);
            break;
        default: break;
        }
    }
}

void Notices::clear(const QString &agentID)
{
    m_asking.remove(agentID);
    if (m_desk.available())
        m_desk.withdraw(agentIdentifier(agentID));
}

void Notices::post(Notice::Kind kind, const Agent &agent, const std::optional<QString> &project, bool asking)
{
    if (!m_desk.available())
        return;
    // `m_asking` tells whether the agent's latest notice is a request. Another kind takes over the
    // same identifier, so leaving needsYou later must not withdraw it.
    if (asking)
        m_asking.insert(agent.id);
    else
        m_asking.remove(agent.id);
    // A newer notice replaces a finished turn still being gathered.
    forgetFinished(agent.id);
    m_desk.deliver({kind, agentIdentifier(agent.id), {{agent, project, std::nullopt}}});
}

void Notices::confirmWaiting(const Agent &agent, const std::optional<QString> &project)
{
    // Inserting over an old ticket would lose it, and its delay would still fire.
    stopConfirming(agent.id);
    const QString id = agent.id;
    m_unconfirmed.insert(id, m_clock.after(confirmDelay, [this, id, project] {
        // The fired ticket goes first, so that `stillSameRunner` does not cancel it.
        m_unconfirmed.remove(id);
        if (!stillSameRunner())
            return;
        // The agent as it is now, so questions that arrived meanwhile show.
        const QList<Agent> agents = m_current();
        if (const Agent *current = findById(agents, id); current && current->status == Status::needsYou)
            post(Notice::Kind::waiting, *current, project, true);
    }));
}

void Notices::hold(const Agent &agent, const std::optional<QString> &project, std::optional<double> took)
{
    // Keeps one entry per agent, the latest turn.
    forgetFinished(agent.id);
    m_ended.append({agent, project, took});
    if (m_flush)
        m_clock.cancel(*m_flush);
    // Every finished turn restarts the wait: the gathering ends after the last.
    m_flush = m_clock.after(gatherDelay, [this] {
        m_flush.reset();
        if (stillSameRunner())
            sendEnded();
    });
}

void Notices::sendEnded()
{
    const QList<Agent> agents = m_current();
    QList<FinishedTurn> turns;
    for (const FinishedTurn &turn : std::as_const(m_ended)) {
        // An agent that went back to work is left out; one no longer listed stays.
        const Agent *current = findById(agents, turn.agent.id);
        if (!current || (current->status != Status::working && current->status != Status::needsYou))
            turns.append(turn);
    }
    // Cleared before the desk is checked, so turns that could not be shown do not turn up in a
    // later digest.
    m_ended.clear();
    if (!m_desk.available() || turns.isEmpty())
        return;
    for (const FinishedTurn &turn : std::as_const(turns))
        m_asking.remove(turn.agent.id);
    // A single turn uses the agent's own identifier and replaces its older notice. A digest gets a
    // new one, so withdrawing an agent's notice does not touch it.
    if (turns.size() == 1) {
        FinishedTurn turn = turns.first();
        // The agent is shown as it is now, with the project and length noted when the turn ended.
        if (const Agent *current = findById(agents, turn.agent.id))
            turn.agent = *current;
        m_desk.deliver({Notice::Kind::finished, agentIdentifier(turn.agent.id), {turn}});
    } else {
        m_desk.deliver({Notice::Kind::digest,
                        QStringLiteral("finished.") + QUuid::createUuid().toString(QUuid::WithoutBraces), turns});
    }
}

bool Notices::stillSameRunner()
{
    const QString runner = m_desk.runner();
    if (runner == m_runner)
        return true;
    // Stored at once, so only the first call after a change returns false.
    m_runner = runner;
    for (const NoticeClock::Ticket ticket : std::as_const(m_unconfirmed))
        m_clock.cancel(ticket);
    m_unconfirmed.clear();
    if (m_flush)
        m_clock.cancel(*std::exchange(m_flush, std::nullopt));
    m_ended.clear();
    m_turnStarted.clear();
    m_asking.clear();
    return false;
}

void Notices::stopConfirming(const QString &agentID)
{
    const auto it = m_unconfirmed.constFind(agentID);
    if (it == m_unconfirmed.constEnd())
        return;
    // Cancelled before the erase, which makes `it` invalid.
    m_clock.cancel(*it);
    m_unconfirmed.erase(it);
}

void Notices::forgetFinished(const QString &agentID)
{
    // The gathering delay keeps running; if the list is empty when it ends, `sendEnded` delivers
    // nothing.
    m_ended.removeIf([&agentID](const FinishedTurn &turn) { return turn.agent.id == agentID; });
}

} // namespace corvane
