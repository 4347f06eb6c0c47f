/*
 * The yes-or-no rules read only the agent's kind and status and keep nothing, so an answer holds
 * only until either changes.
 */
#include "card/AgentRules.h"

#include "link/Agent.h"

namespace corvane::AgentRules {

bool hasConversations(const Agent &agent)
{
    return isDeep(agent.kind);
}

bool canStartConversation(const Agent &agent)
{
    return hasConversations(agent) && isLive(agent.status);
}

bool canInterrupt(const Agent &agent)
{
    if (agent.kind == Agent::Kind::shell)
        return false;
    // Names its statuses instead of asking isLive, so a status added later cannot be interrupted
    // until it is listed here.
    return agent.status == Status::starting || agent.status == Status::working || agent.status == Status::needsYou;
}

bool canStop(const Agent &agent)
{
    return isLive(agent.status);
}

bool canRestart(const Agent &agent)
{
    return !isLive(agent.status);
}

bool hasPeek(const Agent &agent)
{
    return agent.kind != Agent::Kind::shell;
}

RoutineRequest scheduleOrder(const Agent &agent)
{
    RoutineRequest request;
    request.agentID = agent.id;
    return request;
}

} // namespace corvane::AgentRules
