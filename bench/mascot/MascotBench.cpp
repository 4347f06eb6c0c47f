// The cost of mascots on a board, and the frames they ask for.
// - BM_BoardFrame: fifty living mascots in one shown window, all animating at the full pace;
//   one iteration is one tick of the shared frame clock and the repaint it causes, so the time
//   per iteration is the GUI thread's cost of one frame (the bar: under 3 ms at 30 fps).
// - BM_AvatarFrame: the same for fifty avatars at the chip level.
// - BM_QuietWorkingPace: the frames per second a quiet working mascot asks for over two
//   minutes of its life (the slow pace between its busy beats).
// - BM_RestingSchedules: the clock's pace with fifty mascots in a hidden window, paused, or
//   under reduced motion: none (0 frames per second).
#include "mascot/ZozevAvatar.h"
#include "mascot/ZozevView.h"
#include "platform/Appearance.h"
#include "ui/ZozevClock.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace corvane;

namespace {

constexpr int kMascots = 50;
const ZozevMood kMoods[] = {ZozevMood::working, ZozevMood::needs, ZozevMood::ready, ZozevMood::stopped};

// Counts the paint events of the widgets it watches.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// A window of fifty mascots in ten columns, each made by `make`.
struct Board {
    QWidget window;
    PaintCounter counter;
    std::vector<QWidget *> mascots;

    template <typename Make>
    explicit Board(Make make)
    {
        auto *grid = new QGridLayout(&window);
        for (int i = 0; i < kMascots; ++i) {
            QWidget *mascot = make(i);
            mascot->installEventFilter(&counter);
            grid->addWidget(mascot, i / 10, i % 10);
            mascots.push_back(mascot);
        }
        window.show();
        settle();
    }

    static void settle()
    {
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }

    // One frame: the clock ticks, the mascots that read it repaint.
    void frame()
    {
        ZozevClock::shared().tick();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents();
    }
};

void BM_BoardFrame(benchmark::State &state)
{
    const qreal size = qreal(state.range(0));
    Board board([size](int i) {
        auto *mascot = new ZozevView(size, kMoods[i % 4], ZozevLook{});
        mascot->setQuiet(false);
        return mascot;
    });
    board.counter.paints = 0;
    for (auto _ : state)
        board.frame();
    state.counters["paints/frame"] = double(board.counter.paints) / double(state.iterations());
    state.counters["clock fps"] = ZozevClock::shared().running() ? int(*ZozevClock::shared().running()) : 0;
}
BENCHMARK(BM_BoardFrame)->Arg(48)->Arg(96)->Unit(benchmark::kMillisecond);

void BM_AvatarFrame(benchmark::State &state)
{
    const qreal size = qreal(state.range(0));
    Board board([size](int i) { return new ZozevAvatar(ZozevLook{}, size, ZozevLevel::chip, kMoods[i % 3]); });
    board.counter.paints = 0;
    for (auto _ : state)
        board.frame();
    state.counters["paints/frame"] = double(board.counter.paints) / double(state.iterations());
}
BENCHMARK(BM_AvatarFrame)->Arg(28)->Unit(benchmark::kMillisecond);

void BM_QuietWorkingPace(benchmark::State &state)
{
    double asked = 0;
    for (auto _ : state) {
        ZozevLife life(0, 1);
        life.pose(0, ZozevMood::working, true, false);
        asked = 0;
        // Two minutes in thirtieths of a second; each thirtieth asks for its pace's share of frames.
        for (int step = 0; step < 120 * 30; ++step) {
            const auto pace = life.pace(step / 30.0, ZozevMood::working, ZozevShowing{});
            asked += pace ? int(*pace) / 30.0 : 0;
        }
        benchmark::DoNotOptimize(asked);
    }
    state.counters["frames/s"] = asked / 120;
}
BENCHMARK(BM_QuietWorkingPace);

void BM_RestingSchedules(benchmark::State &state)
{
    const int kind = int(state.range(0));
    platform::Appearance::shared().apply(false, kind == 2);
    Board board([kind](int i) {
        auto *mascot = new ZozevView(48, kMoods[i % 4], ZozevLook{});
        mascot->setPaused(kind == 1);
        return mascot;
    });
    if (kind == 0)
        board.window.hide();
    Board::settle();
    const int ticks = ZozevClock::shared().ticks();
    for (auto _ : state)
        board.frame();
    state.counters["clock fps"] = ZozevClock::shared().running() ? int(*ZozevClock::shared().running()) : 0;
    state.counters["ticks"] = ZozevClock::shared().ticks() - ticks;
    state.SetLabel(kind == 0 ? "hidden window" : kind == 1 ? "paused" : "reduced motion");
    platform::Appearance::shared().apply(false, false);
}
BENCHMARK(BM_RestingSchedules)->DenseRange(0, 2)->Iterations(30);

} // namespace
