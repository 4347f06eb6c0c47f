// The walk's choice of steps and the shortening of a failing walk, without a window.
#include "support/walk/WalkPlan.h"

#include <gtest/gtest.h>

namespace corvane::test {
namespace {

// Each call starts a new plan from the seed, so equal arguments can be compared step for step. The
// choices must hold one that can be taken, as value() needs a step.
QList<WalkStep> stepsOf(quint32 seed, const QList<WalkPlan::Choice> &choices, int count)
{
    WalkPlan plan(seed);
    QList<WalkStep> steps;
    for (int i = 0; i < count; ++i)
        steps << plan.next(choices).value();
    return steps;
}

TEST(WalkPlan, ASeedGivesTheSameStepsAndOnlyPossibleOnesByWeight)
{
    const QList<WalkPlan::Choice> choices{{"drag", 3}, {"click", 1}, {"never", 0}};
    const QList<WalkStep> steps = stepsOf(7, choices, 400);
    EXPECT_EQ(stepsOf(7, choices, 400), steps);
    EXPECT_NE(stepsOf(8, choices, 400), steps);
    const auto taken = [&](const QString &action) {
        return std::count_if(steps.begin(), steps.end(), [&](const WalkStep &step) { return step.action == action; });
    };
    EXPECT_EQ(taken("never"), 0);
    // Weights 3 and 1 over 400 steps lead to about 300 drags and 100 clicks; asking only for more
    // than double leaves room for chance.
    EXPECT_GT(taken("drag"), 2 * taken("click"));
    EXPECT_FALSE(WalkPlan(1).next({}));
    EXPECT_FALSE(WalkPlan(1).next({{"never", 0}}));
}

TEST(WalkPlan, AFailingWalkShortensToTheStepsThatMakeItFail)
{
    QList<WalkStep> steps;
    for (quint32 i = 0; i < 40; ++i)
        steps << WalkStep{QStringLiteral("step"), i};
    // Fails when step 7 comes before step 31, whatever else happens.
    const auto fails = [](const QList<WalkStep> &walk) {
        const auto at = [&](quint32 seed) {
            return std::find(walk.begin(), walk.end(), WalkStep{QStringLiteral("step"), seed}) - walk.begin();
        };
        // at() gives walk.size() for a step the walk lacks. Without the size checks, a walk with
        // step 7 but no step 31 would count as failing, since 7's place is below the size.
        return at(7) < walk.size() && at(31) < walk.size() && at(7) < at(31);
    };
    // Both steps must stay, in their order, while the other 38 go.
    EXPECT_EQ(shortestFailing(steps, fails, 200),
              (QList<WalkStep>{{QStringLiteral("step"), 7}, {QStringLiteral("step"), 31}}));
    // With few tries it stops early, still failing.
    const QList<WalkStep> early = shortestFailing(steps, fails, 4);
    EXPECT_TRUE(fails(early));
    EXPECT_LT(early.size(), steps.size());
}

} // namespace
} // namespace corvane::test
