#include "sidebar/Urgency.h"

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
    // A pass per rank keeps each rank's order and copies every agent once, where a sort would
    // move these large values about many times at each snapshot.
    QList<Agent> ordered;
    ordered.reserve(agents.size());
    for (int each = 0; each <= 3; ++each) {
        for (const Agent &agent : agents) {
            if (rank(agent.status) == each)
                ordered.append(agent);
        }
    }
    return ordered;
}

} // namespace corvane
