/*
 * Drives a mascot's life through chosen moments and checks the pose, blink, march and frame rate
 * that come out, with no window or real clock. Time goes in as a number of seconds on each call,
 * so a test can land exactly on the middle of a blend or the top of a hop. A life keeps state
 * between calls (last pose, mood change, poke, gaze), so the order of calls is part of what is
 * tested. Rows that must not influence each other therefore build a fresh life.
 */
#include "mascot/ZozevLife.h"

#include <gtest/gtest.h>

#include <array>

using namespace corvane;

namespace {

// The life takes absolute seconds; expected values depend on the offset a test adds to this birth
// time.
constexpr double born = 1000;

// A life whose first blink is far away, so blinks stay out of the way unless wanted.
ZozevLife life(quint32 seed = 7)
{
    return ZozevLife(born, seed);
}

// A new life per call matters: the first mood a life sees shows without a blend, so the result is
// the pure base pose. The last argument asks for stillness.
ZozevPose still(ZozevMood mood)
{
    ZozevLife l = life();
    return l.pose(born + 1, mood, true, true);
}

TEST(ZozevMood, StatusesMapByTheOneTable)
{
    // Nine statuses fold into four moods. The less obvious rows are running, which counts as
    // ready, and unknown, which counts as stopped.
    const std::pair<Status, ZozevMood> table[] = {
        {Status::starting, ZozevMood::working}, {Status::working, ZozevMood::working},
        {Status::ready, ZozevMood::ready},      {Status::error, ZozevMood::stopped},
        {Status::exited, ZozevMood::stopped},   {Status::stopped, ZozevMood::stopped},
        {Status::running, ZozevMood::ready},    {Status::unknown, ZozevMood::stopped},
        {Status::needsYou, ZozevMood::needs},
    };
    for (const auto &[status, mood] : table)
        EXPECT_EQ(moodFor(status), mood) << int(status);
}

TEST(ZozevLifeTrack, EvaluatesStepsGapsAndTheEnd)
{
    // A step holds its start, its duration, the value it reaches and its curve. The first runs
    // from 0.5 to 1.5 s and goes from 0 to 10; the second runs from 2 to 3 s and goes from 10 to
    // -10, which leaves a gap between 1.5 and 2.
    const std::array steps{ZozevLife::Step{0.5, 1, 10, ZozevLife::inOut}, ZozevLife::Step{2, 1, -10, ZozevLife::in}};
    const std::pair<double, double> table[] = {
        {0, 0}, // before the first step: the start
        {0.5, 0}, // at its start
        {1, 5}, // half way, in-out
        {1.75, 10}, // the gap holds the reached value
        {2.5, 5}, // 10 + (-20)·0.25
        {3, -10}, // complete
        {9, -10}, // and after
    };
    // The last argument is the value before the first step; each later step sets out from the
    // value reached by the one before it.
    for (const auto &[c, value] : table)
        EXPECT_NEAR(ZozevLife::track(steps, c, 0), value, 1e-9) << c;
}

TEST(ZozevLifeTrack, CurvesMeetTheirEnds)
{
    // A curve that missed 0 or 1 at its ends would make the value jump where a step begins or
    // where its reached value takes over.
    for (const ZozevLife::Ease ease :
         {ZozevLife::inOut, ZozevLife::out, ZozevLife::in, ZozevLife::cubicIn, ZozevLife::elastic}) {
        EXPECT_NEAR(ease(0), 0, 1e-9);
        EXPECT_NEAR(ease(1), 1, 1e-9);
    }
    // Half the time covers three quarters of the way here, which is why the blend tests below
    // expect a quarter of the old level to remain at half time.
    EXPECT_NEAR(ZozevLife::out(0.5), 0.75, 1e-9);
    EXPECT_NEAR(ZozevLife::cubicIn(0.5), 0.125, 1e-9);
}

TEST(ZozevLife, StillPosesAreTheMoodsBasePoses)
{
    struct Row {
        ZozevMood mood;
        double headY, hands, gold, happy, asleep;
    };
    const Row table[] = {
        {ZozevMood::working, 0, 0, 0, 0, 0},
        {ZozevMood::needs, 0, 0, 1, 0, 0},
        {ZozevMood::ready, 0, 0, 0, 1, 0},
        {ZozevMood::stopped, 9, 12, 0, 0, 1},
    };
    for (const Row &row : table) {
        const ZozevPose pose = still(row.mood);
        // Exact comparison works because a still first pose goes through neither a blend nor a
        // movement.
        EXPECT_EQ(pose.headY, row.headY);
        EXPECT_EQ(pose.handLY, row.hands);
        EXPECT_EQ(pose.handRY, row.hands);
        EXPECT_EQ(pose.gold, row.gold);
        EXPECT_EQ(pose.lit, row.gold);
        EXPECT_EQ(pose.happy, row.happy);
        EXPECT_EQ(pose.asleep, row.asleep);
        EXPECT_EQ(pose.eyesOpen, 1);
        EXPECT_EQ(pose.z1, ZozevPose::Z{});
        EXPECT_EQ(pose.bodyY, 0);
    }
}

TEST(ZozevLife, StillIgnoresHopsGazeAndActsButRemembersThePose)
{
    ZozevLife l = life();
    // Without stillness, 0.2 s after a poke would fall inside the hop and the pointer at 500 would
    // turn the face. Only the stopped base pose may show, and last() must return that same pose.
    l.poke(born + 1);
    const ZozevPose pose = l.pose(born + 1.2, ZozevMood::stopped, false, true, QPointF(500, 0));
    EXPECT_EQ(pose.bodyY, 0);
    EXPECT_EQ(pose.stretchY, 1);
    EXPECT_EQ(pose.faceX, 0);
    EXPECT_EQ(pose.headY, 9);
    EXPECT_EQ(l.last(), pose);
}

TEST(ZozevLife, TheFirstMoodShowsAtOnceAndLaterOnesBlend)
{
    ZozevLife l = life();
    EXPECT_EQ(l.pose(born + 1, ZozevMood::stopped, true, true).headY, 9);
    // The change blends from the last pose with an ease-out over 0.22 s.
    EXPECT_NEAR(l.pose(born + 2, ZozevMood::ready, true, true).headY, 9, 1e-9);
    // The blend starts at the call that first brings the new mood, at 2 s. At 2.11 s half of the
    // 0.22 s has passed, so the ease-out is at 0.75: headY keeps 9 · 0.25 = 2.25 and happy has
    // risen to 0.75.
    EXPECT_NEAR(l.pose(born + 2.11, ZozevMood::ready, true, true).headY, 9 * 0.25, 1e-9);
    EXPECT_NEAR(l.pose(born + 2.11, ZozevMood::ready, true, true).happy, 0.75, 1e-9);
    EXPECT_EQ(l.pose(born + 2.22, ZozevMood::ready, true, true).headY, 0);
}

TEST(ZozevLife, AChangeDuringABlendStartsFromThePoseLastShown)
{
    ZozevLife l = life();
    l.pose(born + 1, ZozevMood::stopped, true, true);
    l.pose(born + 2, ZozevMood::ready, true, true);
    const ZozevPose halfway = l.pose(born + 2.11, ZozevMood::ready, true, true); // headY 2.25
    // Asking for another mood at the very same moment must not make the picture jump, so the new
    // blend sets out from headY 2.25 rather than from 9 or 0. Another 0.11 s later a quarter of
    // that is left, 0.5625.
    const ZozevPose back = l.pose(born + 2.11, ZozevMood::working, true, true);
    EXPECT_NEAR(back.headY, halfway.headY, 1e-9);
    EXPECT_NEAR(back.asleep, halfway.asleep, 1e-9);
    EXPECT_NEAR(l.pose(born + 2.22, ZozevMood::working, true, true).headY, 2.25 * 0.25, 1e-9);
}

TEST(ZozevLife, BlendingMovesLevelsAndTakesTheRestFromTheTarget)
{
    ZozevPose from;
    from.headY = 10;
    from.gold = 1;
    from.bodyY = -30;
    from.z1 = {0.8, 3};
    ZozevPose to;
    to.eyesOpen = 0.5;
    // A share of 0.25 leaves three quarters of the old levels: headY 10 becomes 7.5 and gold 1
    // becomes 0.75. Movement values such as bodyY, eyesOpen and the Zs are not mixed, so the old
    // -30 vanishes at once.
    const ZozevPose mid = from.blended(to, 0.25);
    EXPECT_EQ(mid.headY, 7.5);
    EXPECT_EQ(mid.gold, 0.75);
    EXPECT_EQ(mid.bodyY, 0);
    EXPECT_EQ(mid.eyesOpen, 0.5);
    EXPECT_EQ(mid.z1, ZozevPose::Z{});
}

TEST(ZozevLife, StoppedMascotsShowBothZsInTurn)
{
    struct Row {
        double t;
        bool z1, z2;
    };
    // Each Z is seen 1.6 s of every 2.8 s; the small one 0.7 s after the large one.
    const Row table[] = {
        {0.5, true, false}, {1, true, true}, {1.7, false, true}, {2.4, false, false}, {2.8 + 0.5, true, false}};
    for (const Row &row : table) {
        ZozevLife l = life();
        const ZozevPose pose = l.pose(born + row.t, ZozevMood::stopped, true, false);
        EXPECT_EQ(pose.z1.opacity > 0, row.z1) << row.t;
        EXPECT_EQ(pose.z2.opacity > 0, row.z2) << row.t;
    }
    ZozevLife l = life();
    const ZozevPose top = l.pose(born + 1, ZozevMood::stopped, true, false);
    EXPECT_NEAR(top.z1.opacity, 0.8, 1e-9);
    EXPECT_NEAR(top.z1.y, -6, 1e-9);
    // The sleeping head rises from 9 along a cosine swing of height 4 whose half period is 1.9 s;
    // at 1 s it has risen about 2.2, to about 6.8.
    EXPECT_NEAR(top.headY, 9 - 4 * (1 - std::cos(M_PI * 1 / 1.9)) / 2, 1e-9);
}

TEST(ZozevLife, ANeedsMascotRestsThenStampsTwice)
{
    struct Row {
        bool quiet;
        double t;
        double legRY;
    };
    const Row table[] = {
        {true, 0.1, 0},    {true, 2.9, 0}, // the quiet rest is 3 s
        {true, 3.15, -24}, {true, 3.43 + 0.15, -24}, // two stamps of 0.43 s
        {true, 3.9, 0}, // resting again
        {false, 0.5, 0},   {false, 0.8 + 0.15, -24}, // the loud rest is 0.8 s
    };
    for (const Row &row : table) {
        // The first pose of each row is already in the middle of its cycle, so for a life's first
        // mood the rest and the stamps are counted from birth, not from the first call.
        ZozevLife l = life();
        EXPECT_NEAR(l.pose(born + row.t, ZozevMood::needs, row.quiet, false).legRY, row.legRY, 1e-6)
            << row.quiet << " " << row.t;
    }
    ZozevLife l = life();
    const ZozevPose up = l.pose(born + 3.15, ZozevMood::needs, true, false);
    EXPECT_NEAR(up.handRY, -44, 1e-9);
    EXPECT_NEAR(up.handRTurn, 18, 1e-9);
    EXPECT_NEAR(up.headTurn, 3, 1e-9);
}

TEST(ZozevLife, QuietWorkingMascotsMarchInTheirBusyBeats)
{
    ZozevLife l = life();
    l.pose(born, ZozevMood::ready, true, false);
    l.pose(born + 5, ZozevMood::working, true, false); // changed in beat 2
    struct Row {
        double t;
        bool busy;
    };
    // The rows fit beats of 2.1 s counted from birth. After the change in beat 2 the mascot stays
    // busy through beat 5, which ends at 12.6 s; then 25.3 s lies in beat 12 and 50.5 s in beat
    // 24, both busy, while 27.4 s in beat 13 is not.
    const Row table[] = {{5, true},    {12.5, true},  {12.7, false}, {25.1, false},
                         {25.3, true}, {27.4, false}, {50.5, true}};
    for (const Row &row : table)
        EXPECT_EQ(l.busy(born + row.t, ZozevMood::working), row.busy) << row.t;
    for (const ZozevMood mood : {ZozevMood::needs, ZozevMood::ready, ZozevMood::stopped})
        EXPECT_TRUE(l.busy(born + 20, mood));

    // A quiet mascot between its beats stands; a loud one always marches (step 0.24 s).
    EXPECT_EQ(l.pose(born + 20.1, ZozevMood::working, true, false).legLY, 0);
    ZozevLife loud = life();
    EXPECT_NEAR(loud.pose(born + 20 * 1.2 + 0.24, ZozevMood::working, false, false).legLY, -7, 1e-9);
}

TEST(ZozevLife, PaceFollowsTheRule)
{
    ZozevLife l = life();
    l.pose(born, ZozevMood::working, true, false);
    const double between = born + 20; // beat 9: not busy
    struct Row {
        ZozevShowing showing;
        ZozevMood mood;
        std::optional<ZozevPace> pace;
    };
    // The order of the checks shows here: pausing and reduced motion give no frames even to an
    // asking mascot, and an inactive window gives steady even between busy beats. An empty showing
    // is quiet, active and unpaused.
    const Row table[] = {
        {{.paused = true}, ZozevMood::needs, std::nullopt},
        {{.reducedMotion = true}, ZozevMood::needs, std::nullopt},
        {{.windowActive = false}, ZozevMood::working, ZozevPace::steady},
        {{.quiet = false}, ZozevMood::working, ZozevPace::smooth},
        {{}, ZozevMood::working, ZozevPace::slow},
        {{}, ZozevMood::stopped, ZozevPace::smooth},
    };
    for (const Row &row : table)
        EXPECT_EQ(l.pace(between, row.mood, row.showing), row.pace);
    EXPECT_EQ(l.pace(born + 1, ZozevMood::working, {}), ZozevPace::smooth);
}

TEST(ZozevLife, APokeHopsAndAWorkingMascotIsHappyForAMoment)
{
    for (const ZozevMood mood : {ZozevMood::working, ZozevMood::ready, ZozevMood::needs, ZozevMood::stopped}) {
        ZozevLife l = life();
        // Posing once before the poke settles the mood, so the happy values below come from the
        // poke and not from a blend.
        l.pose(born + 20, mood, false, false);
        l.poke(born + 20);
        const ZozevPose top = l.pose(born + 20.26, mood, false, false);
        EXPECT_NEAR(top.bodyY, -30, 1e-9);
        EXPECT_NEAR(top.stretchY, 1.05, 1e-9);
        EXPECT_NEAR(top.stretchX, 0.95, 1e-9);
        EXPECT_EQ(top.happy, mood == ZozevMood::working || mood == ZozevMood::ready ? 1 : 0) << int(mood);
        const ZozevPose after = l.pose(born + 20.95, mood, false, false);
        EXPECT_EQ(after.bodyY, 0);
        EXPECT_EQ(after.stretchY, 1);
        EXPECT_EQ(after.happy, mood == ZozevMood::ready ? 1 : 0) << int(mood);
    }
}

TEST(ZozevLife, WorkingAndAskingEyesBlinkOthersKeepTheirFaces)
{
    for (const ZozevMood mood : {ZozevMood::working, ZozevMood::needs, ZozevMood::ready, ZozevMood::stopped}) {
        ZozevLife l = life(42);
        double closed = 1;
        double firstShut = 0;
        // Scans in 10 ms frames for the first frame with lowered eyes, within 6 s. Zero stands for
        // not found, and the upper bound of 5.61 allows one frame of scan error.
        for (double t = 0; t < 6 && !firstShut; t += 0.01) {
            const double open = l.pose(born + t, mood, false, false).eyesOpen;
            if (open < 1)
                firstShut = t;
            closed = std::min(closed, open);
        }
        const bool blinks = mood == ZozevMood::working || mood == ZozevMood::needs;
        EXPECT_EQ(firstShut > 0, blinks) << int(mood);
        if (!blinks)
            continue;
        EXPECT_GE(firstShut, 1.8);
        EXPECT_LE(firstShut, 5.61);
        // The frame before it started the blink; 0.07 s in, the eyes are at 8 %.
        EXPECT_NEAR(l.pose(born + firstShut + 0.06, mood, false, false).eyesOpen, 0.08, 1e-6);
        EXPECT_EQ(l.pose(born + firstShut + 0.2, mood, false, false).eyesOpen, 1);
    }
}

TEST(ZozevLife, TheSameSeedLivesTheSameLife)
{
    ZozevLife a = life(3);
    ZozevLife b = life(3);
    for (double t = 0; t < 30; t += 0.033)
        ASSERT_EQ(a.pose(born + t, ZozevMood::working, false, false),
                  b.pose(born + t, ZozevMood::working, false, false));
}

TEST(ZozevLife, TheGazeTurnsTowardsThePointerAndDriftsBack)
{
    ZozevLife l = life();
    l.pose(born, ZozevMood::ready, false, false);
    ZozevPose pose;
    // Nineteen steps of 0.1 s give the gaze time to settle at its full sideways turn of 11.
    for (int step = 1; step <= 19; ++step)
        pose = l.pose(born + step * 0.1, ZozevMood::ready, false, false, QPointF(440, 0));
    EXPECT_NEAR(pose.faceX, 11, 1e-6);
    EXPECT_NEAR(pose.faceY, 0, 1e-6);
    pose = l.pose(born + 1.95, ZozevMood::ready, false, false, QPointF(0, -110));
    EXPECT_NEAR(pose.faceX, 11 * 0.55, 1e-6); // 45 % of the way back in 0.05 s
    EXPECT_NEAR(pose.faceY, -3 * 0.45, 1e-6);
    for (double t = 2.1; t < 4; t += 0.1)
        pose = l.pose(born + t, ZozevMood::ready, false, false);
    EXPECT_NEAR(pose.faceX, 0, 1e-6);
}

} // namespace
