#pragma once

#include <cstdlib>

namespace corvane::bench {

// The iterations of a benchmark that measures a fixed number of long runs: one in a smoke
// (CORVANE_BENCH_SMOKE set, as `scripts/bench --smoke` runs), which only shows that it runs.
inline int fixedIterations(int measured)
{
    static const bool smoke = std::getenv("CORVANE_BENCH_SMOKE") != nullptr;
    return smoke ? 1 : measured;
}

} // namespace corvane::bench
