#pragma once

#include <cstdlib>

namespace corvane::bench {

// A smoke (CORVANE_BENCH_SMOKE set, as `scripts/bench --smoke` runs) only shows that each
// benchmark still runs: its figures mean nothing, so it makes one run of the least data.
inline bool smoke()
{
    static const bool set = std::getenv("CORVANE_BENCH_SMOKE") != nullptr;
    return set;
}

// The iterations of a benchmark that measures a fixed number of long runs: one in a smoke.
inline int fixedIterations(int measured)
{
    return smoke() ? 1 : measured;
}

// The bytes a run moves: in a smoke a 64th of them, still through every step of the run.
inline long long smokeSized(long long measured)
{
    return smoke() ? measured / 64 : measured;
}

} // namespace corvane::bench
