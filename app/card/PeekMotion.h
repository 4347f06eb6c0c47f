#pragma once

namespace corvane::PeekMotion {

// How the peeking mascot comes and goes over its card's top edge: it rises from behind the card
// on a spring while fading in, and sinks back while fading out. With reduced motion it only fades.

// Where the mascot stands, in points below its place, and how opaque it is.
struct Pose {
    double below = 0;
    double opacity = 1;
    bool operator==(const Pose &) const = default;
};

// An entry from nothing starts this far below, unseen.
inline constexpr Pose kAway{42, 0};
// How far it sinks while it leaves.
inline constexpr double kSink = 28;

// How long an entry and an exit run (the spring has settled within a hundredth of a point).
int enterMs(bool reduced);
int leaveMs(bool reduced);

// The pose `ms` into an entry or an exit that started at `from`.
Pose entering(Pose from, int ms, bool reduced);
Pose leaving(Pose from, int ms, bool reduced);

// The spring of the entry, response 0.35 s and damping fraction 0.8: 0 at the start, settling
// on 1 after a slight overshoot.
double spring(double seconds);

} // namespace corvane::PeekMotion
