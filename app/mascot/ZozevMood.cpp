/*
 * Collapses the link's statuses into the few moods a mascot can show.
 */
#include "mascot/ZozevMood.h"

namespace corvane {

ZozevMood moodFor(Status status)
{
    switch (status) {
    case Status::starting:
    case Status::working: return ZozevMood::working;
    case Status::ready:
    case Status::running: return ZozevMood::ready;
    case Status::needsYou: return ZozevMood::needs;
    case Status::error:
    case Status::exited:
    case Status::stopped:
    case Status::unknown: return ZozevMood::stopped;
    }
    // Reached only by a value outside the enumerators above, which share no default case.
    return ZozevMood::stopped;
}

} // namespace corvane
