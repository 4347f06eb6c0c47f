// Choosing the runner the board shows, and asking the local one while a remote board is shown.
#include "store/Store.h"

#include <algorithm>

namespace corvane {

void Store::use(std::optional<QUuid> server)
{
    if (server == serverID.peek())
        return;
    m_connection.setServerID(server);
    connectRunner();
}

void Store::connectRunner()
{
    // The views that follow the Store's lists of changed agents let every agent go.
    if (m_board.clear())
        emit replaced(m_board.changedAgents());
    setSelectedAgentID(std::nullopt);
    m_navigation.clearFilters();
    m_connection.open();
}

QCoro::Task<std::optional<Snapshot>> Store::localSnapshot()
{
    if (isLocal())
        co_return snapshot.peek();
    co_return co_await m_connection.fetchLocalState();
}

QCoro::Task<int> Store::localAgentsActive()
{
    const auto counts = [](const QList<Agent> &agents) {
        return int(std::count_if(agents.begin(), agents.end(), [](const Agent &agent) {
            return agent.status == Status::starting || agent.status == Status::working
                || agent.status == Status::needsYou;
        }));
    };
    if (isLocal())
        co_return counts(snapshot.peek().agents);
    const std::optional<Snapshot> local = co_await localSnapshot();
    co_return local ? counts(local->agents) : 0;
}

} // namespace corvane
