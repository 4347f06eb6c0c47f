/*
 * Computes a mascot's pose for a frame time in layers. pose() starts from the mood's base stance,
 * lets act() move it along keyframe tracks, fades from the pose last shown if the mood has just
 * changed, and then lays blink, hop and gaze on top. The result is kept as m_last, where the next
 * fade starts. Frame times are expected to move forward on the clock given to the constructor,
 * since blinks and gaze carry state from frame to frame. busy() serves both act() and pace(), so
 * the marching and the frame rate follow the same beats.
 */
#include "mascot/ZozevLife.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>

namespace corvane {

namespace {

using Step = ZozevLife::Step;

// Stands for "has not happened". The time since it is infinite, so the fade, blink and hop tests
// fail without a separate flag.
constexpr double distantPast = -std::numeric_limits<double>::infinity();
constexpr double pi = std::numbers::pi;

// A modulo that stays within [0, m) for negative values too.
double wrap(double value, double m)
{
    // std::fmod keeps the sign of its first argument: wrap(-0.5, 2.8) gets -0.5 and returns 2.3.
    const double r = std::fmod(value, m);
    return r < 0 ? r + m : r;
}

// A smooth rise from 0 to 1 and back over two periods of `half` seconds.
double swell(double t, double half)
{
    // w is a triangle wave whose corners the cosine rounds. With half = 1.3 the result is 0 at t =
    // 0, 0.5 at 0.65, 1 at 1.3 and 0 again at 2.6.
    const double w = 1 - std::abs(wrap(t / half, 2) - 1);
    return (1 - std::cos(pi * w)) / 2;
}

// The pose each mood stands in before its act moves it.
ZozevPose base(ZozevMood mood)
{
    ZozevPose pose;
    switch (mood) {
    case ZozevMood::working: break;
    case ZozevMood::needs: pose.lit = pose.gold = 1; break;
    case ZozevMood::ready: pose.happy = 1; break;
    case ZozevMood::stopped:
        pose.headY = 9;
        pose.handLY = pose.handRY = 12;
        pose.asleep = 1;
        break;
    }
    return pose;
}

// A floating Z of the doze, `delay` seconds into the 2.8 s cycle at `c`.
ZozevPose::Z dozeZ(double delay, double c)
{
    // With delays of 0 and 0.7 the two Z's end at 1.6 and 2.3, both before the cycle restarts at
    // 2.8, so neither is cut off.
    const double u = c - delay;
    if (!(u > 0 && u < 1.6))
        return {};
    if (u < 1) {
        const double k = std::sin(u * pi / 2);
        return {0.8 * k, 8 - 14 * k};
    }
    // The first phase ends at {0.8, -6}, exactly where this one begins, so there is no jump at u =
    // 1. It ends at {0, -14}.
    const double e = (1 - std::cos((u - 1) / 0.6 * pi)) / 2;
    return {0.8 * (1 - e), -6 - 8 * e};
}

// Stamping while waiting for the user: the right foot lifts and slams down,
// the head jolts and settles, the right hand shoots up and comes back.
const std::array stampLegRY{Step{0, 0.15, -24, ZozevLife::out}, Step{0.15, 0.08, 0, ZozevLife::cubicIn}};
const std::array stampLegRTurn{Step{0, 0.15, -7, ZozevLife::out}, Step{0.15, 0.08, 0, ZozevLife::cubicIn}};
const std::array stampHeadTurn{Step{0, 0.15, 3, ZozevLife::out}, Step{0.15, 0.08, 0, ZozevLife::cubicIn}};
// The last step ends at 0.43, the length act() gives to one stamp. Lengthening a track past that
// would cut it off.
const std::array stampHeadY{Step{0, 0.15, -4, ZozevLife::out}, Step{0.15, 0.08, 3, ZozevLife::cubicIn},
                            Step{0.23, 0.2, 0, ZozevLife::elastic}};
// The gap from 0.15 to 0.23 holds the hand up while the foot comes down.
const std::array stampHandRY{Step{0, 0.15, -44, ZozevLife::out}, Step{0.23, 0.18, 0}};
const std::array stampHandRX{Step{0, 0.15, 8, ZozevLife::out}, Step{0.23, 0.18, 0}};
const std::array stampHandRTurn{Step{0, 0.15, 18, ZozevLife::out}, Step{0.23, 0.18, 0}};

// The eyes' glance while marching, on a cycle of its own.
const std::array glance{Step{0.5, 0.13, 8, ZozevLife::out}, Step{1.3, 0.13, -8, ZozevLife::out},
                        Step{2.2, 0.13, 0, ZozevLife::out}};

// The hop: crouch, spring 30 units up while stretching, fall, squash, wobble back.
const std::array hopHeight{Step{0.09, 0.17, -30, ZozevLife::out}, Step{0.26, 0.15, 0, ZozevLife::in}};
const std::array hopStretch{Step{0, 0.09, 0.9, ZozevLife::out}, Step{0.09, 0.17, 1.05, ZozevLife::out},
                            Step{0.26, 0.15, 1.0, ZozevLife::in}, Step{0.41, 0.06, 0.93},
                            Step{0.47, 0.3, 1.0, ZozevLife::elastic}};
// The end of the last stretch step, 0.47 + 0.3. It has to change along with the tracks.
constexpr double hopLength = 0.77;

constexpr double blendLength = 0.22;
constexpr double beat = 2.1;
constexpr double happyLength = 0.9;

} // namespace

double ZozevLife::inOut(double x)
{
    return (1 - std::cos(pi * x)) / 2;
}
double ZozevLife::out(double x)
{
    return 1 - (1 - x) * (1 - x);
}
double ZozevLife::in(double x)
{
    return x * x;
}
double ZozevLife::cubicIn(double x)
{
    return x * x * x;
}
double ZozevLife::elastic(double x)
{
    // Passes 1 on the way, as at x = 0.2 with about 1.23, and swings back. The test at the end
    // gives exactly 1, where the formula would still be slightly off.
    return x >= 1 ? 1 : 1 - std::pow(2, -10 * x) * std::cos(4.4 * pi * x);
}

// Steps must be in order of time and must not overlap. For stampLegRY at c = 0.19 the first step
// is over and gives -24; the second is half done, cubicIn(0.5) is 0.125, and the result is -21. A
// step of length 0 is taken as finished before the division is reached.
double ZozevLife::track(std::span<const Step> steps, double c, double start)
{
    double value = start;
    for (const Step &step : steps) {
        if (c >= step.at + step.length) {
            value = step.value;
            continue;
        }
        if (c > step.at)
            return value + (step.value - value) * step.ease((c - step.at) / step.length);
        return value;
    }
    return value;
}

ZozevLife::ZozevLife(double now, quint32 seed)
    : m_random(seed)
    , m_born(now)
    , m_moodChanged(distantPast)
    , m_nextBlink(0)
    , m_blinked(distantPast)
    , m_hopped(distantPast)
    , m_happyUntil(distantPast)
    , m_seen(now)
{
    m_nextBlink = now + blinkInterval();
}

double ZozevLife::blinkInterval()
{
    // Uniform over 1.8…5.6 s, both ends included.
    const double unit = double(m_random() - std::minstd_rand::min())
        / double(std::minstd_rand::max() - std::minstd_rand::min());
    return 1.8 + 3.8 * unit;
}

ZozevPose ZozevLife::pose(double at, ZozevMood mood, bool quiet, bool still, std::optional<QPointF> pointer)
{
    if (!m_mood) {
        // The first frame adopts its mood without a fade, as there is no earlier pose to leave.
        m_mood = mood;
    } else if (*m_mood != mood) {
        // Starting from the pose last shown, not from the old mood's stance, keeps the movement
        // unbroken even when the mood changes in the middle of a fade.
        m_leaving = m_last;
        m_moodChanged = at;
        m_mood = mood;
    }
    // The happy spell after a poke swaps the mood shown but leaves m_mood alone, so it does not
    // count as a change of mood.
    const ZozevMood shown = at < m_happyUntil ? ZozevMood::ready : mood;
    ZozevPose pose = base(shown);
    if (!still)
        act(pose, shown, at - m_born, quiet, at);

    const double s = (at - m_moodChanged) / blendLength;
    if (s < 1) {
        // The new pose gains weight quickly and then eases in: halfway through the 0.22 s, f is
        // 0.5 and the weight 0.75.
        const double f = 1 - std::max(s, 0.0);
        pose = m_leaving.blended(pose, 1 - f * f);
    }
    // Applied after the fade, so these three act at full strength while the mood is changing.
    if (!still) {
        blink(pose, shown, at);
        hop(pose, at);
        gaze(pose, at, pointer);
    }
    m_last = pose;
    return pose;
}

void ZozevLife::act(ZozevPose &pose, ZozevMood mood, double t, bool quiet, double at) const
{
    switch (mood) {
    case ZozevMood::ready: {
        const double b = swell(t, 1.3);
        pose.headY = -3 * b;
        pose.handLY = pose.handRY = 3 * b;
        break;
    }
    case ZozevMood::stopped: {
        pose.headY = 9 - 4 * swell(t, 1.9);
        const double c = wrap(t, 2.8);
        pose.z1 = dozeZ(0, c);
        pose.z2 = dozeZ(0.7, c);
        break;
    }
    case ZozevMood::needs: {
        const double rest = quiet ? 3 : 0.8;
        // A cycle is two stamps of 0.43 s followed by the rest. Adding 0.86 to t makes a newborn
        // mascot begin with the rest: when not quiet, its first stamp comes at t = 0.8.
        double c = wrap(t + 0.86, rest + 0.86);
        if (c >= 0.86)
            break;
        c = wrap(c, 0.43);
        pose.legRY = track(stampLegRY, c);
        pose.legRTurn = track(stampLegRTurn, c);
        pose.headTurn = track(stampHeadTurn, c);
        pose.headY = track(stampHeadY, c);
        pose.handRY = track(stampHandRY, c);
        pose.handRX = track(stampHandRX, c);
        pose.handRTurn = track(stampHandRTurn, c);
        break;
    }
    case ZozevMood::working: {
        if (quiet && !busy(at, mood))
            break;
        const double s = quiet ? 0.42 : 0.24;
        // Five steps make a march: the left leg takes the first two, the right leg the next two,
        // and each hand starts one step after its leg, so the right hand needs the fifth to come
        // back.
        const double c = wrap(t, 5 * s);
        const std::array legL{Step{0, s, -7}, Step{s, s, 0}};
        const std::array legR{Step{2 * s, s, -7}, Step{3 * s, s, 0}};
        const std::array head{Step{0, s, -3}, Step{s, s, 0}, Step{2 * s, s, -3}, Step{3 * s, s, 0}};
        const std::array handL{Step{s, s, -5}, Step{2 * s, s, 0}};
        const std::array handR{Step{3 * s, s, -5}, Step{4 * s, s, 0}};
        pose.legLY = track(legL, c);
        pose.legRY = track(legR, c);
        pose.headY = track(head, c);
        pose.handLY = track(handL, c);
        pose.handRY = track(handR, c);
        pose.eyesX = track(glance, wrap(t, 2.63));
        break;
    }
    }
}

void ZozevLife::blink(ZozevPose &pose, ZozevMood mood, double at)
{
    // After a long gap between frames this gives a single blink, because the next one is counted
    // from this frame.
    if (at >= m_nextBlink) {
        m_blinked = at;
        m_nextBlink = at + blinkInterval();
    }
    // Ready and stopped faces are the happy and the sleeping one: they keep the
    // rhythm without closing.
    const double d = at - m_blinked;
    // The eyes close to 0.08 at 0.07 s and are open again at 0.14 s.
    if ((mood == ZozevMood::working || mood == ZozevMood::needs) && d < 0.14)
        pose.eyesOpen = 1 - 0.92 * (1 - std::abs(d / 0.07 - 1));
}

void ZozevLife::hop(ZozevPose &pose, double at) const
{
    const double h = at - m_hopped;
    if (!(h < hopLength))
        return;
    pose.bodyY = track(hopHeight, h);
    const double k = track(hopStretch, h, 1);
    pose.stretchY = k;
    // The width makes up for the height: a stretch of 1.05 narrows the body to 0.95, and a crouch
    // of 0.9 widens it to 1.1.
    pose.stretchX = 2 - k;
}

void ZozevLife::gaze(ZozevPose &pose, double at, std::optional<QPointF> pointer)
{
    // The eyes turn fully towards a pointer 220 points away or further: at most
    // 11 units sideways and 6 up or down.
    QPointF target;
    if (pointer) {
        double d = std::hypot(pointer->x(), pointer->y());
        // Within one point of the eyes d is raised to 1, which avoids a division by zero. Further
        // out, a pointer 110 points to the right has strength 0.5 and turns the eyes 5.5 units.
        double strength = 1.0 / 220;
        if (d <= 1)
            d = 1;
        else
            strength = std::min(1.0, d / 220);
        target = QPointF(strength * pointer->x() / d * 11, strength * pointer->y() / d * 6);
    }
    // A frame older than the last one (a clock that rested) does not move the gaze.
    const double k = std::clamp(9 * (at - m_seen), 0.0, 1.0);
    m_seen = at;
    m_gaze += (target - m_gaze) * k;
    pose.faceX = m_gaze.x();
    pose.faceY = m_gaze.y();
}

bool ZozevLife::busy(double at, ZozevMood mood) const
{
    if (mood != ZozevMood::working)
        return true;
    const auto n = qint64(std::floor((at - m_born) / beat));
    // The lower bound of 0 also covers a mood that has never changed, whose infinite past could
    // not be converted to an integer. A change 5 s after birth falls in beat 2, so beats 2 to 5
    // are busy, until 12.6 s.
    const auto changed = qint64(std::floor(std::max(0.0, m_moodChanged - m_born) / beat));
    return n <= changed + 3 || n % 12 == 0;
}

std::optional<ZozevPace> ZozevLife::pace(double at, ZozevMood mood, const ZozevShowing &showing) const
{
    // The order sets the priority: standing still wins over everything, and an inactive window
    // gets the steady pace whether quiet or not.
    if (showing.paused || showing.reducedMotion)
        return std::nullopt;
    if (!showing.windowActive)
        return ZozevPace::steady;
    if (!showing.quiet)
        return ZozevPace::smooth;
    return busy(at, mood) ? ZozevPace::smooth : ZozevPace::slow;
}

void ZozevLife::poke(double now)
{
    // A poke during a hop starts it again from the crouch. Before the first frame m_mood is empty
    // and equals no mood, so the mascot just hops.
    m_hopped = now;
    if (m_mood == ZozevMood::working)
        m_happyUntil = now + happyLength;
}

} // namespace corvane
