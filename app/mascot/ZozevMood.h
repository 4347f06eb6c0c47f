#pragma once

#include "link/Status.h"

namespace corvane {

// What a mascot shows: busy, asking for the user, done and content, or at rest.
enum class ZozevMood { working, needs, ready, stopped };

// The one mapping from an agent's status to its mascot's mood, shared by every
// place that shows an agent.
ZozevMood moodFor(Status status);

} // namespace corvane
