/*
 * Computes the mascot's pose from a start pose and the milliseconds elapsed, with no state of its
 * own, so a caller can turn an entry into an exit midway by passing the current pose as the new
 * start.
 */
#include "card/PeekMotion.h"

#include "ui/Motion.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace corvane::PeekMotion {

namespace {

constexpr double kResponse = 0.35;
constexpr double kDamping = 0.8;
constexpr int kEnterMs = 600;

double progress(int ms, int total)
{
    return std::clamp(double(ms) / total, 0.0, 1.0);
}

} // namespace

double spring(double seconds)
{
    if (seconds <= 0)
        return 0;
    const double natural = 2 * std::numbers::pi / kResponse;
    const double decay = kDamping * natural;
    // Real only while the damping stays below 1; with 0.8 the first peak comes after about 0.29 s,
    // roughly 1.5 % past the target.
    const double damped = natural * std::sqrt(1 - kDamping * kDamping);
    return 1 - std::exp(-decay * seconds) * (std::cos(damped * seconds) + decay / damped * std::sin(damped * seconds));
}

int enterMs(bool reduced)
{
    return reduced ? Motion::quickMs : kEnterMs;
}

int leaveMs(bool reduced)
{
    return reduced ? Motion::quickMs : Motion::leaveMs;
}

Pose entering(Pose from, int ms, bool reduced)
{
    // Gives the exact resting pose, dropping the trace the spring still has left.
    if (ms >= enterMs(reduced))
        return {};
    if (reduced) {
        const double done = Motion::reducedCurve().valueForProgress(progress(ms, enterMs(true)));
        return {0, from.opacity + (1 - from.opacity) * done};
    }
    const double done = spring(ms / 1000.0);
    // The overshoot may lift the mascot a little above its place, but opacity must not pass 1.
    return {from.below * (1 - done), std::clamp(from.opacity + (1 - from.opacity) * done, 0.0, 1.0)};
}

Pose leaving(Pose from, int ms, bool reduced)
{
    const int total = leaveMs(reduced);
    if (reduced) {
        const double done = Motion::reducedCurve().valueForProgress(progress(ms, total));
        return {from.below, from.opacity * (1 - done)};
    }
    const double done = Motion::leave().valueForProgress(progress(ms, total));
    // Sinks from where it stands: a start of 10 ends at 38.
    return {from.below + kSink * done, from.opacity * (1 - done)};
}

} // namespace corvane::PeekMotion
