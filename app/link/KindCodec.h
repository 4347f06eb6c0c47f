#pragma once

#include "link/Agent.h"
#include "link/Json.h"

namespace corvane::json {

// An agent kind is one of the four raw strings; any other text fails.
template <>
struct Codec<Agent::Kind> {
    static void read(Value value, const Path &path, Agent::Kind &out);
};

} // namespace corvane::json
