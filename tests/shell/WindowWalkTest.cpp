// A seeded walk through the real window: the actions a user takes, one after another in a random
// order (select, click a header, drag a header or a grip and let go anywhere, double-click, zoom,
// Escape, sheets and popovers, servers, minimising, dropped streams, archiving, pages, the inbox's
// keys; a row's menu, the rename field, an editor or a confirmation left open and acted on), and
// what the runner in use changes on its own meanwhile (agents renamed, archived, deleted or added,
// statuses, routines run, renamed, rescheduled or removed, projects and accounts come and gone,
// slow answers), with real pointer and key events, against state runners with their request logs.
// After every step it checks what must always hold. A failing walk prints its seed and the steps
// that reproduce it, a crash of the window too (WindowWalk.h).
//
//   CORVANE_WALK_SEED=N       walks from seed N alone (WindowWalk.TheSeedAsked)
//   CORVANE_WALK_STEPS=N      steps of each walk (100)
//   CORVANE_WALK_SHRINK=1     a failing walk is replayed without ever more of its steps and the
//                             shortest that still fails is printed (minutes; not for a crash,
//                             which ends the process)
//   CORVANE_WALK_TELL=1       prints each step as it is taken

#include "WindowWalk.h"

#include <gtest/gtest.h>

namespace corvane::test {
namespace {

class SeededWalk : public WindowWalk, public testing::WithParamInterface<quint32> {};

// A few hundred steps from fixed seeds, in the test command.
TEST_P(SeededWalk, HoldsAfterEveryStep)
{
    const quint32 seed = GetParam();
    report(seed, walk(seed, int(walkSetting("CORVANE_WALK_STEPS", 100))));
}

// Before their mends, seed 8 found a resize let go off the board lost, seed 20 the window
// reconnecting for ever after servers switched twice, seed 10 the inbox's mark below the page's
// bottom.
INSTANTIATE_TEST_SUITE_P(WindowWalk, SeededWalk, testing::Values(8u, 20u, 10u));

// One walk from the seed in CORVANE_WALK_SEED: to replay one, or to sweep many from a shell.
TEST_F(WindowWalk, TheSeedAsked)
{
    if (!qEnvironmentVariableIsSet("CORVANE_WALK_SEED"))
        GTEST_SKIP() << "CORVANE_WALK_SEED names no seed";
    const quint32 seed = walkSetting("CORVANE_WALK_SEED", 0);
    report(seed, walk(seed, int(walkSetting("CORVANE_WALK_STEPS", 100))));
}

} // namespace
} // namespace corvane::test
