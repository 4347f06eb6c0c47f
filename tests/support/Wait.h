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

} // namespace corvane::test
