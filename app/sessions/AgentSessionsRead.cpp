// Reading over the network, apart from the decoding so the decoder builds without it.
#include "sessions/AgentSessions.h"

#include "link/RunnerApi.h"

namespace corvane::AgentSessions {

QCoro::Task<QList<AgentSession>> read(Endpoint runner, QString agentID)
{
    const QByteArray body = co_await api::agentSessions(std::move(runner), std::move(agentID));
    co_return decode(body);
}

} // namespace corvane::AgentSessions
