#include "sidebar/Urgency.h"

#include <algorithm>

namespace corvane {

namespace {

int rank(Status status)
{
    switch (status) {
    case Status::needsYou: return 0;
    case Status::error: return 1;
    case Status::starting:
    case Status::working: return 2;
    default: return 3;
    }
}

} // namespace

QList<Agent> byUrgency(QList<Agent> agents)
{
    std::ranges::stable_sort(agents, {}, [](const Agent &agent) { return rank(agent.status); });
    return agents;
}

} // namespace corvane
