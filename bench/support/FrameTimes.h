#pragma once

// What the timed tools that zoom a live board share: waiting on the event loop, the zoom of
// each frame of a sweep, and the frame times measured and printed.
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

namespace corvane::bench {

// Runs the event loop for `ms` milliseconds.
inline void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The zoom of `frame` in a sweep of `frames` from 1.0 down to `nearest` over the first half and
// back over the second, evenly in log scale.
inline double sweepZoom(int frame, int frames, double nearest)
{
    const int half = frames / 2;
    const double t = frame < half ? double(frame + 1) / half : double(frames - frame - 1) / half;
    return std::exp(std::log(nearest) * t);
}

// The CPU time of the calling thread: apart from the wall time, which a loaded machine inflates.
inline double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

inline double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    const size_t at = std::min(values.size() - 1, size_t(std::ceil(p * values.size())) - 1);
    return values[at];
}

// The times of a sweep's frames: each frame's wall time, the part of it the GUI thread spent on
// the CPU, and the part that moving the camera took. The first frames of each zoom are told
// apart: the camera's first change is a jump the cards paint live, the second starts the motion
// and has the cards on view turn into pictures, which a median over the sweep hides.
struct FrameTimes {
    static constexpr size_t kStartFrames = 3;

    std::vector<double> frames;
    std::vector<double> busy;
    std::vector<double> moves;
    std::vector<size_t> starts; // the index of each zoom's first frame

    // The next frame is the first of a zoom from a camera at rest.
    void startZoom() { starts.push_back(frames.size()); }

    // Times one frame: `move` places the camera, then `window` paints at once.
    template <typename Move>
    void time(QWidget &window, Move move)
    {
        QElapsedTimer clock;
        clock.start();
        const double cpuStart = threadCpuMs();
        move();
        moves.push_back(clock.nsecsElapsed() / 1e6);
        window.repaint();
        frames.push_back(clock.nsecsElapsed() / 1e6);
        busy.push_back(threadCpuMs() - cpuStart);
    }

    // The frames' wall times and the part of them on the CPU.
    void print() const
    {
        std::printf("  GUI-thread frame time: median %.2f ms, p90 %.2f ms, worst %.2f ms\n", percentile(frames, 0.5),
                    percentile(frames, 0.9), *std::max_element(frames.begin(), frames.end()));
        std::printf("    of it on the CPU (not waiting on a loaded machine): median %.2f ms, p90 %.2f ms\n",
                    percentile(busy, 0.5), percentile(busy, 0.9));
        if (starts.empty())
            return;
        std::vector<double> rest;
        std::vector<double> second;
        for (size_t at = 0; at < frames.size(); ++at) {
            const bool starting = std::any_of(starts.begin(), starts.end(),
                                              [&](size_t start) { return at >= start && at < start + kStartFrames; });
            if (!starting)
                rest.push_back(frames[at]);
        }
        std::printf("  first %zu frames of each zoom (a jump painted live, then the first moving frame):\n",
                    kStartFrames);
        for (size_t start : starts) {
            std::printf("   ");
            for (size_t at = start; at < std::min(frames.size(), start + kStartFrames); ++at)
                std::printf(" %6.2f ms", frames[at]);
            std::printf("  (CPU");
            for (size_t at = start; at < std::min(frames.size(), start + kStartFrames); ++at)
                std::printf(" %.2f", busy[at]);
            std::printf(")\n");
            if (start + 1 < frames.size())
                second.push_back(frames[start + 1]);
        }
        if (!second.empty() && !rest.empty())
            std::printf("    first moving frame worst %.2f ms; the other frames median %.2f ms, p90 %.2f ms, worst "
                        "%.2f ms\n",
                        *std::max_element(second.begin(), second.end()), percentile(rest, 0.5), percentile(rest, 0.9),
                        *std::max_element(rest.begin(), rest.end()));
    }
};

} // namespace corvane::bench
