// Taking in each snapshot of the runner and keeping the state derived from it.

#include "store/Store.h"
#include "store/StoredChoice.h"

#include "platform/Defaults.h"
#include "platform/DockBadge.h"
#include "store/AgentNotices.h"
#include "store/Desktop.h"
#include "store/KeepAwake.h"

#include <QJsonObject>

#include <algorithm>

namespace corvane {

namespace {

// Holds one dictionary from agent id to the raw value of its face.
const QString cardFacesKey = QStringLiteral("cardFaces");

// The stored faces, or an empty dictionary when the value is not a dictionary of texts.
QJsonObject storedFaces(const platform::Defaults &defaults)
{
    // One value that is not a text discards the whole dictionary: {"a": "x", "b": 3} reads as
    // empty, and the next setFace then writes back only its own entry.
    const QJsonObject faces = defaults.json(cardFacesKey).toObject();
    const bool texts = std::all_of(faces.begin(), faces.end(), [](const QJsonValue &v) { return v.isString(); });
    return texts ? faces : QJsonObject();
}

} // namespace

// Order matters here: the snapshot is replaced first, then the derived state is worked out from
// the board's list of changes, and replaced is emitted last, so its listeners find everything up
// to date.
void Store::apply(Snapshot next)
{
    m_board.takeArchived(next);

    m_connection.setPhase(Phase::ready());
    // Has to come before the replacement, which moves next away and its agents with it.
    keepTerminalForExistingCards(next.agents);

    if (!m_board.replace(std::move(next))) {
        // Nothing derived changes; only a notification answered before this one still waits.
        if (const auto id = m_attention.takeAwaited())
            openFromNotification(*id);
        return;
    }

    m_board.timeTurns(QDateTime::currentDateTimeUtc());
    // Reads the changes that replace has just recorded, and settles the unseen results before the
    // badge counts them.
    noteResults();
    if (m_notices)
        m_notices->observe(m_board.changedAgents(), snapshot.peek(), *this);
    warnOfLimits(snapshot.peek().accounts);

    m_navigation.keepWhatExists(snapshot.peek());

    // Needed even though setUnseen refreshes the badge: the number of waiting agents can change
    // while the unseen set stays the same.
    refreshDockBadge();
    if (const auto id = m_attention.takeAwaited())
        openFromNotification(*id);
    if (m_awake)
        m_awake->refresh();
    emit replaced(m_board.changedAgents());
}

// Works on a copy of the unseen set and stores it once at the end, so the badge isn't redrawn for
// each agent.
void Store::noteResults()
{
    // Results of agents that are gone are dropped. Those kept from the last session are checked
    // once agents come, as at a stream's first message; after that only listed agents are marked,
    // and only the ones that went need looking at.
    QSet<QString> results = m_attention.unseen().peek();
    const QList<BoardState::AgentChange> &changes = m_board.changedAgents();
    const bool came = std::any_of(changes.begin(), changes.end(), [](const auto &change) { return !change.before; });
    if (came && !results.isEmpty()) {
        const QList<Agent> &agents = snapshot.peek().agents;
        QSet<QString> ids;
        ids.reserve(agents.size());
        for (const Agent &agent : agents)
            ids.insert(agent.id);
        results.intersect(ids);
    }
    const bool active = m_services.desktop->isActive();
    for (const BoardState::AgentChange &change : changes) {
        if (!change.after)
            results.remove(change.id);
        // Only a change of status between two snapshots counts. An agent seen for the first time
        // as ready leaves no unseen result.
        if (!change.before || !change.after || change.before->status == change.after->status)
            continue;
        const Agent &agent = *change.after;
        const Status before = change.before->status;
        switch (agent.status) {
        case Status::starting:
        // A new turn makes the earlier result old, so its mark goes.
        case Status::working: results.remove(agent.id); break;
        case Status::needsYou: {
            const CanvasHost *board = canvas();
            // For a waiting agent it is enough that its card is on screen in the active app; a
            // finished one, below, must be selected or focused to count as seen.
            const bool looking = page.peek() == Page::board && board && board->isOnScreen(agent.id) && active;
            if (!looking)
                m_attention.setWaitingNotice(agent.id);
            break;
        }
        case Status::ready: {
            // Only the end of a turn gives a result: working to ready may mark the agent, starting
            // to ready does not.
            if (before != Status::working)
                break;
            const bool looking = active && page.peek() == Page::board
                && (selectedAgentID() == agent.id || focusedAgentID.peek() == agent.id);
            // An agent stopped at its limit isn't marked as having a fresh result.
            if (!looking && !agent.atLimit.value_or(false))
                results.insert(agent.id);
            break;
        }
        default: break;
        }
    }

    // Also covers a notice set by an earlier snapshot: it goes once its agent is gone or no longer
    // needs the user.
    if (const auto notice = waitingNotice.peek()) {
        const Agent *agent = snapshot.peek().findAgent(*notice);
        if (!agent || agent->status != Status::needsYou)
            m_attention.setWaitingNotice(std::nullopt);
    }
    setUnseen(std::move(results));
}

void Store::setUnseen(QSet<QString> ids)
{
    if (m_attention.setUnseen(std::move(ids)))
        refreshDockBadge();
}

int Store::waiting() const
{
    return Attention::waiting(snapshot.get().agents);
}

int Store::fresh() const
{
    return m_attention.fresh(snapshot.get().agents);
}

// With 2 waiting and 3 fresh the label is "5" if results are counted and "2" if not. At zero there
// is no label at all, and an unchanged label isn't set again.
void Store::refreshDockBadge()
{
    int count = waiting();
    if (defaults().boolean(QStringLiteral("dockCountsResults"), false))
        count += fresh();
    const std::optional<QString> label = count >= 1 ? std::optional(QString::number(count)) : std::nullopt;
    platform::Badge &badge = *m_services.badge;
    if (badge.label() != label)
        badge.setLabel(label);
}

// Shells and cli agents have only the terminal, whatever is stored. For the rest, the agent's own
// choice wins over the default, and an entry that can't be read as a face falls through to it.
CardFace Store::face(const Agent &agent) const
{
    if (agent.kind == Agent::Kind::shell || agent.kind == Agent::Kind::cli)
        return CardFace::terminal;
    if (const std::optional<CardFace> chosen = cardFaceFromRaw(storedFaces(defaults()).value(agent.id).toString()))
        return *chosen;
    return Stored::defaultFace().text(defaults()) == QLatin1String("terminal") ? CardFace::terminal : CardFace::visual;
}

void Store::setFace(CardFace face, const QString &agentID)
{
    QJsonObject faces = storedFaces(defaults());
    faces.insert(agentID, rawValue(face));
    defaults().setJson(cardFacesKey, faces);
}

// Runs its work once per set of defaults. Agents present at that first snapshot and without a
// stored face are fixed to the terminal, so the default face applies only to those that come
// later.
void Store::keepTerminalForExistingCards(const QList<Agent> &agents)
{
    const QString introduced = QStringLiteral("cardFacesIntroduced");
    if (defaults().boolean(introduced, false))
        return;
    // Set even if the first snapshot has no agents; later ones are then treated as new.
    defaults().setBoolean(introduced, true);
    QJsonObject faces = storedFaces(defaults());
    for (const Agent &agent : agents) {
        if (!faces.contains(agent.id))
            faces.insert(agent.id, rawValue(CardFace::terminal));
    }
    defaults().setJson(cardFacesKey, faces);
}

} // namespace corvane
