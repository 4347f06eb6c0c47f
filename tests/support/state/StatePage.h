#pragma once

#include "support/FakeRunner.h"

#include <QUrlQuery>

namespace corvane::test {

class RunnerState;

// The runner's own pages, served from the state: "/?embed=<agent id>" is the conversation page
// of a Visual card, the runner's own agent page (its controls post every message the card's
// bridge handles, its order field posts an order); "/" alone is the activity page, the agents
// and their status. An agent's page shows what its terminal shows.
namespace StatePage {

FakeReply answer(const RunnerState &state, const QUrlQuery &query);

} // namespace StatePage

} // namespace corvane::test
