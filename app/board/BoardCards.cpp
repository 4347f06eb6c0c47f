/*
 * Turns an agent into the card record the arranger works on, reducing its status to a lane and
 * copying its ids, kind, parent and the given size.
 */
#include "board/BoardCards.h"

namespace corvane {

boardkit::BoardCard::Lane BoardCards::laneOf(Status status)
{
    using Lane = boardkit::BoardCard::Lane;
    switch (status) {
    case Status::starting:
    case Status::working: return Lane::working;
    case Status::ready:
    case Status::running: return Lane::done;
    case Status::error:
    case Status::needsYou: return Lane::needsYou;
    case Status::exited:
    case Status::stopped:
    case Status::unknown: return Lane::stopped;
    }
    // The switch has no default, so compilers can warn when a Status is added; a value outside the
    // enum lands here.
    return Lane::stopped;
}

boardkit::BoardCard BoardCards::of(const Agent &agent, QSizeF size, bool keepsSize)
{
    return {agent.id.toStdString(),
            agent.projectId.toStdString(),
            agent.kind == Agent::Kind::shell,
            laneOf(agent.status),
            agent.parentId ? std::optional(agent.parentId->toStdString()) : std::nullopt,
            {size.width(), size.height()},
            keepsSize};
}

} // namespace corvane
