// Agents that want the user's attention: waiting ones and unseen results.
#include "store/Store.h"

#include "link/Plural.h"
#include "store/Desktop.h"

#include <algorithm>

namespace corvane {

// The badge is redrawn only when the agent's mark really changed.
void Store::markSeen(const QString &id)
{
    if (m_attention.markSeen(id))
        refreshDockBadge();
}

// Puts an agent back among the unseen. Unknown ids are ignored, and so are agents in error or
// needing the user, whose status asks for attention by itself.
void Store::markUnseen(const QString &id)
{
    const Agent *agent = snapshot.peek().findAgent(id);
    if (!agent || agent->status == Status::error || agent->status == Status::needsYou)
        return;
    QSet<QString> ids = m_attention.unseen().peek();
    ids.insert(id);
    setUnseen(std::move(ids));
    // The selection is dropped too, or becameActive() would mark the agent seen again as soon as
    // the window came back with its card on screen.
    if (selectedAgentID() == id)
        setSelectedAgentID(std::nullopt);
}

void Store::markAllSeen()
{
    for (const QString &id : m_attention.unseen().peek())
        clearNotice(id);
    setUnseen({});
}

// Coming back to the window counts as seeing the selected agent, but only if its card is on screen
// on the board page; behind another page or scrolled away it stays unseen.
void Store::becameActive()
{
    CanvasHost *board = canvas();
    const auto selected = selectedAgentID();
    if (page.peek() == Page::board && selected && board && board->isOnScreen(*selected)) {
        markSeen(*selected);
        clearNotice(*selected);
    }
    if (board)
        board->refreshMarkers();
}

void Store::bringUpMainWindow()
{
    m_attention.bringUpMainWindow();
    m_services.desktop->activate();
}

// Leads from a notification to its agent, and to the inbox if the agent is gone.
void Store::openFromNotification(const QString &id)
{
    bringUpMainWindow();

    // Before the first state arrives the agent can't be looked up, so the id is kept for later.
    if (phase.peek() != Phase::ready()) {
        m_attention.awaitFromNotification(id);
        return;
    }
    if (snapshot.peek().findAgent(id)) {
        CanvasHost *board = canvas();
        // If the board can't fly to the card yet, the steps of focus() that matter here are done
        // by hand and the flight is left as a pending focus.
        if (board && board->canFly(id)) {
            focus(id);
            return;
        }
        m_navigation.setPage(Page::board);
        m_navigation.setOverview(false);
        setSelectedAgentID(id);
        m_navigation.setPendingFocus(id);
        clearNotice(id);
        return;
    }
    m_navigation.setPage(Page::inbox);
}

QList<Agent> Store::pending() const
{
    return m_attention.pending(snapshot.get().agents, sidebarOrder());
}

// Goes to the next agent in need of attention, or beeps when there is none. On the board, the
// agent of the current notice comes first.
void Store::nextPending()
{
    if (page.peek() == Page::board && !overview.peek()) {
        if (const auto notice = waitingNotice.peek(); notice && notice != selectedAgentID()) {
            const Agent *agent = snapshot.peek().findAgent(*notice);
            // The notice may be older than the agent's state, so it counts only while the agent
            // still needs the user.
            if (agent && agent->status == Status::needsYou) {
                focus(*notice);
                return;
            }
        }
    }
    const QList<Agent> list = pending();
    if (list.isEmpty()) {
        m_services.desktop->beep();
        return;
    }
    // Starts at the first one if the selected agent isn't in the list, and otherwise wraps round:
    // with three agents and the last selected, (2 + 1) % 3 gives 0.
    qsizetype next = 0;
    if (const auto selected = selectedAgentID()) {
        const auto at = std::find_if(list.begin(), list.end(),
                                     [&](const Agent &agent) { return agent.id == *selected; });
        if (at != list.end())
            next = (std::distance(list.begin(), at) + 1) % list.size();
    }
    focus(list[next].id);
}

int Store::working() const
{
    const QList<Agent> &agents = snapshot.get().agents;
    return int(std::count_if(agents.begin(), agents.end(), [](const Agent &agent) {
        return agent.status == Status::starting || agent.status == Status::working;
    }));
}

// Names the waiting and working agents if there are any; otherwise it gives the number of visible
// agents. working() counts over the whole snapshot, so the filters affect only the second form.
QString Store::summary() const
{
    QStringList parts;
    if (const int count = waiting(); count > 0)
        parts << Plural::waiting(count);
    if (const int count = working(); count > 0)
        parts << tr("%1 trabajando").arg(count);
    if (!parts.isEmpty())
        return parts.join(QStringLiteral(", "));
    const qsizetype visible = visibleAgents().size();
    if (visible == 0)
        return tr("Sin agentes");
    return Plural::agents(visible);
}

} // namespace corvane
