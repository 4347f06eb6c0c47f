// Agents that want the user's attention: waiting ones and unseen results.
#include "store/Store.h"

#include "store/Desktop.h"

#include <algorithm>
#include <limits>
#include <tuple>

namespace corvane {

namespace {

const Agent *findAgent(const Snapshot &snapshot, const QString &id)
{
    const auto it = std::find_if(snapshot.agents.begin(), snapshot.agents.end(),
                                 [&](const Agent &agent) { return agent.id == id; });
    return it == snapshot.agents.end() ? nullptr : &*it;
}

} // namespace

void Store::markSeen(const QString &id)
{
    if (!m_unseen.peek().contains(id))
        return;
    QSet<QString> ids = m_unseen.peek();
    ids.remove(id);
    setUnseen(std::move(ids));
}

void Store::markUnseen(const QString &id)
{
    const Agent *agent = findAgent(snapshot.peek(), id);
    if (!agent || agent->status == Status::error || agent->status == Status::needsYou)
        return;
    QSet<QString> ids = m_unseen.peek();
    ids.insert(id);
    setUnseen(std::move(ids));
    if (selectedAgentID() == id)
        setSelectedAgentID(std::nullopt);
}

void Store::markAllSeen()
{
    for (const QString &id : m_unseen.peek())
        clearNotice(id);
    setUnseen({});
}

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

void Store::openFromNotification(const QString &id)
{
    if (m_openMainWindow)
        m_openMainWindow();
    else
        m_wantsMainWindow = true;
    m_services.desktop->activate();

    if (phase.peek() != Phase::ready()) {
        m_awaitedFromNotification = id;
        return;
    }
    if (findAgent(snapshot.peek(), id)) {
        CanvasHost *board = canvas();
        if (board && board->canFly(id)) {
            focus(id);
            return;
        }
        m_page.set(Page::board);
        m_overview.set(false);
        setSelectedAgentID(id);
        m_pendingFocus = id;
        clearNotice(id);
        return;
    }
    m_page.set(Page::inbox);
}

QList<Agent> Store::pending() const
{
    QHash<QString, qsizetype> order;
    for (qsizetype i = 0; i < m_sidebarOrder.size(); ++i) {
        if (!order.contains(m_sidebarOrder[i]))
            order.insert(m_sidebarOrder[i], i);
    }
    const QSet<QString> &ids = m_unseen.get();
    struct Ranked {
        int rank;
        qsizetype position;
        const Agent *agent;
    };
    QList<Ranked> ranked;
    for (const Agent &agent : snapshot.get().agents) {
        int rank;
        if (agent.status == Status::needsYou)
            rank = 0;
        else if (agent.status == Status::error)
            rank = 1;
        else if (ids.contains(agent.id))
            rank = 2;
        else
            continue;
        ranked.append({rank, order.value(agent.id, std::numeric_limits<qsizetype>::max()), &agent});
    }
    std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked &a, const Ranked &b) {
        return std::tie(a.rank, a.position) < std::tie(b.rank, b.position);
    });
    QList<Agent> agents;
    agents.reserve(ranked.size());
    for (const Ranked &entry : ranked)
        agents.append(*entry.agent);
    return agents;
}

void Store::nextPending()
{
    if (page.peek() == Page::board && !overview.peek()) {
        if (const auto notice = waitingNotice.peek(); notice && notice != selectedAgentID()) {
            const Agent *agent = findAgent(snapshot.peek(), *notice);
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
    qsizetype next = 0;
    if (const auto selected = selectedAgentID()) {
        const auto at = std::find_if(list.begin(), list.end(), [&](const Agent &agent) { return agent.id == *selected; });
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

QString Store::summary() const
{
    QStringList parts;
    if (const int count = waiting(); count == 1)
        parts << QStringLiteral("1 te espera");
    else if (count > 1)
        parts << QStringLiteral("%1 te esperan").arg(count);
    if (const int count = working(); count == 1)
        parts << QStringLiteral("1 trabajando");
    else if (count > 1)
        parts << QStringLiteral("%1 trabajando").arg(count);
    if (!parts.isEmpty())
        return parts.join(QStringLiteral(", "));
    const qsizetype visible = visibleAgents().size();
    if (visible == 0)
        return QStringLiteral("Sin agentes");
    return visible == 1 ? QStringLiteral("1 agente") : QStringLiteral("%1 agentes").arg(visible);
}

} // namespace corvane
