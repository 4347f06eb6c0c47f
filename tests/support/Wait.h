#pragma once

#include <chrono>
#include <functional>

namespace corvane::test {

// Runs the event loop until `condition` holds or `timeout` passes; returns whether it held.
// The deadline is generous because a loaded machine (a sanitized run, a busy CI host) can be
// many times slower than a desk; a wait that succeeds ends as soon as its condition holds.
bool waitUntil(const std::function<bool()> &condition, std::chrono::milliseconds timeout = std::chrono::seconds(20));

// Runs the work queued so far and what it queues in turn, a few hops deep, however long a loaded
// machine takes: for views that follow a change through queued calls. Timers not yet due stay.
void runQueued();

// Runs the event loop until no animation runs (the slides, fades and turns of views driven by
// Qt's animations) and what they queued has run: for a picture of views that animate into place.
// Returns false when one still runs after `timeout`, as a view that animates for ever would.
bool waitUntilStill(std::chrono::milliseconds timeout = std::chrono::seconds(20));

// Runs the event loop until a timer of `interval` started before the call has fired, however
// late a loaded machine wakes: to get past a timer of the code's own whose end nothing shows,
// or to check that one that was stopped does not act. Where the effect shows, wait on it with
// waitUntil instead.
void runPast(std::chrono::milliseconds interval);

} // namespace corvane::test
