#pragma once

#include "mascot/ZozevMood.h"
#include "mascot/ZozevPose.h"
#include "ui/ZozevClock.h"

#include <QPointF>

#include <optional>
#include <random>
#include <span>

namespace corvane {

// How a mascot view is shown, for the choice of its pace.
struct ZozevShowing {
    bool quiet = true; // one of many small mascots
    bool paused = false;
    bool reducedMotion = false; // the desktop's or the application's setting
    bool windowActive = true;
};

// The life of one mascot: the pose it takes at each frame, with its idle acts
// (blinking, marching while working, stamping while it waits for the user,
// breathing when ready, dozing when stopped, hopping when poked). A pure
// function of the frame times, the moods and the seed of its blinks. Times are
// seconds on any one clock; lengths are drawing units.
class ZozevLife {
public:
    // A curve from 0…1 to 0…1.
    using Ease = double (*)(double);
    static double inOut(double x);
    static double out(double x);
    static double in(double x);
    static double cubicIn(double x);
    static double elastic(double x);

    // One keyframe segment: from `at` for `length` seconds towards `value`.
    struct Step {
        double at;
        double length;
        double value;
        Ease ease = inOut;
    };
    // The value of a track of steps at `c` seconds into its act; gaps hold the last value.
    static double track(std::span<const Step> steps, double c, double start = 0);

    ZozevLife(double now, quint32 seed);

    // The pose for the frame at `at`: `still` when motion is reduced or the view
    // paused; `pointer` is where the pointer is from the mascot's eyes, in the
    // view's points, none while the application is not in front.
    ZozevPose pose(double at, ZozevMood mood, bool quiet, bool still, std::optional<QPointF> pointer = std::nullopt);

    // Whether a quiet working mascot is in one of its active beats: the beat of
    // its last change of mood and the three after it, then one in twelve. Every
    // other mood is always busy.
    bool busy(double at, ZozevMood mood) const;

    // The pace a view showing this life asks the frame clock for; none stands still.
    std::optional<ZozevPace> pace(double at, ZozevMood mood, const ZozevShowing &showing) const;

    // A hop; a working mascot also looks happy for a moment.
    void poke(double now);

    const ZozevPose &last() const { return m_last; }

private:
    void act(ZozevPose &pose, ZozevMood mood, double t, bool quiet, double at) const;
    void blink(ZozevPose &pose, ZozevMood mood, double at);
    void hop(ZozevPose &pose, double at) const;
    void gaze(ZozevPose &pose, double at, std::optional<QPointF> pointer);
    double blinkInterval();

    std::minstd_rand m_random;
    double m_born;
    std::optional<ZozevMood> m_mood;
    double m_moodChanged;
    ZozevPose m_leaving;
    ZozevPose m_last;
    double m_nextBlink;
    double m_blinked;
    double m_hopped;
    double m_happyUntil;
    QPointF m_gaze;
    double m_seen;
};

} // namespace corvane
