// The whole application window (sidebar, toolbar, board) watching terminal agents, and what three
// things cost it in processor time of the whole process, Qt's thread pool included:
//  - one agent renamed ten times a second, and one agent's status and step changing ten times a
//    second, each snapshot taken in as the runner's event stream delivers it, with 20 and with
//    200 agents on a fitted board (bar: each ≤ 5 % of a core);
//  - one zoom step (Ctrl+− or Ctrl++) with 50 cards, from the command to the camera at rest and
//    the widgets made again (bar: ≤ 150 ms);
//  - ten zoom-out-and-back cycles over 1,000 cards: the resident memory after each (bar: the
//    tenth ends within 20 MB of the first).
// Processor time, not wall time: the figures hold on a loaded machine. The load is printed
// beside each figure.
//
// A timed tool, not a Google Benchmark. Run it under Xvfb and a session bus, in a Release build:
//   dbus-run-session -- xvfb-run -a -s "-screen 0 1920x1080x24" build-bench/bench/window_change_probe
//     [changes|zoom|memory|all=all] [seconds=5]
// Exits 1 when a bar is missed.
#include "BoardCards.h"
#include "FrameTimes.h"
#include "QuietServices.h"
#include "RunnerProcess.h"
#include "SilentRunner.h"

#include "board/BoardCanvas.h"
#include "card/CardNode.h"
#include "platform/SoftwareDrawing.h"
#include "shell/CorvaneApp.h"
#include "shell/LaunchServices.h"
#include "shell/RootView.h"
#include "shell/ShellViews.h"
#include "store/Store.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <malloc.h>
#include <sys/resource.h>

using namespace corvane;

namespace {

constexpr double kChangeBarPercent = 5;
constexpr double kZoomStepBarMs = 150;
constexpr double kMemoryBarMB = 20;
constexpr int kChangesPerSecond = 10;

double processCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval &t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

double residentMB()
{
    return runner::bench::residentMiBOf(0) * 1.048576;
}

// What the allocator's main heap holds in use: resident memory that grows while this stays is
// freed memory kept, not memory the window holds.
double heapInUseMB()
{
    const struct mallinfo2 heap = mallinfo2();
    return double(heap.uordblks + heap.hblkhd) / (1024 * 1024);
}

double load()
{
    return runner::bench::loadAverage();
}

// Every paint event the application delivers, by the class of the widget.
class PaintCounter : public QObject {
public:
    std::map<std::string, int> painted;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++painted[watched->metaObject()->className()];
        return false;
    }
    // The most painted classes, with their paints per change.
    void print(int changes) const
    {
        std::vector<std::pair<int, std::string>> most;
        for (const auto &[name, count] : painted)
            most.emplace_back(count, name);
        std::sort(most.rbegin(), most.rend());
        std::printf("  paints per change:");
        for (size_t at = 0; at < std::min<size_t>(most.size(), 8); ++at)
            std::printf(" %s %.1f", most[at].second.c_str(), double(most[at].first) / changes);
        std::printf("\n");
    }
};

// `cards` terminal agents of one project, ready, in rows that fit the window's shape.
Snapshot board(int cards)
{
    return bench::terminalBoard(cards, Status::ready);
}

// What a change cost the process, in ms of processor time.
struct ChangeCost {
    double changing = 0; // the median round
    std::vector<double> rounds; // each round's changing spell less its quiet one
    std::vector<double> quiets; // each round's quiet spell: the reference the change is measured against
};

// What `seconds` of `change`, applied ten times a second, cost: the median of three rounds,
// each a quiet spell and a changing spell, so a burst of load on the machine moves one round
// and not the figure. The changed agent is put back as it was after each round: left working,
// its mascot would play through the next quiet spell and take its cost off that round.
ChangeCost changeCost(Snapshot &snapshot, Store &store, int seconds, const std::function<void(Agent &, int)> &change)
{
    constexpr int kRounds = 3;
    // The longest animation a change starts (a cheer of 1.1 s) ends within this.
    constexpr int kSettleMs = 2000;
    // Looked up at each change: the agents are a shared list, which a change detaches from the
    // copy the store keeps.
    const qsizetype changed = snapshot.agents.size() / 2;
    const Agent original = snapshot.agents[changed];
    int turn = 0;
    QTimer changing;
    changing.setInterval(1000 / kChangesPerSecond);
    QObject::connect(&changing, &QTimer::timeout, [&] {
        change(snapshot.agents[changed], ++turn);
        store.apply(snapshot);
    });
    PaintCounter counter;
    ChangeCost cost;
    int changes = 0;
    for (int round = 0; round < kRounds; ++round) {
        bench::runFor(kSettleMs);
        const double quietStart = processCpuMs();
        bench::runFor(seconds * 1000);
        cost.quiets.push_back(processCpuMs() - quietStart);

        changing.start();
        bench::runFor(500);
        qApp->installEventFilter(&counter);
        const int before = turn;
        const double start = processCpuMs();
        bench::runFor(seconds * 1000);
        cost.rounds.push_back(std::max(0.0, processCpuMs() - start - cost.quiets.back()));
        qApp->removeEventFilter(&counter);
        changing.stop();
        changes += turn - before;
        snapshot.agents[changed] = original;
        store.apply(snapshot);
    }
    counter.print(std::max(1, changes));
    cost.changing = bench::percentile(cost.rounds, 0.5);
    return cost;
}

bool measureChanges(Store &store, BoardCanvas &canvas, int seconds)
{
    bool met = true;
    for (const int cards : {20, 200}) {
        Snapshot snapshot = board(cards);
        store.apply(snapshot);
        while (canvas.cardNodes().size() != cards)
            bench::runFor(50);
        canvas.fit(false);
        bench::runFor(2500);
        const auto percentOf = [&](double ms) { return 100.0 * ms / (seconds * 1000.0); };
        const auto report = [&](const char *what, const ChangeCost &cost) {
            const double percent = percentOf(cost.changing);
            std::printf("%d agents (%s), %s 10×/s: %.1f %% of a core (bar ≤ %.0f %%), %.1f ms a change; rounds", cards,
                        canvas.farShown() ? "far summaries" : "live terminals", what, percent, kChangeBarPercent,
                        cost.changing / (seconds * kChangesPerSecond));
            const auto percents = [&](const std::vector<double> &spells) {
                for (const double spell : spells)
                    std::printf(" %.1f", percentOf(spell));
                std::printf(" %%");
            };
            percents(cost.rounds);
            std::printf("; quiet");
            percents(cost.quiets);
            std::printf("; load %.2f\n", load());
            met = met && percent <= kChangeBarPercent;
        };
        report("one renamed", changeCost(snapshot, store, seconds, [](Agent &agent, int turn) {
                   agent.name = QStringLiteral("renombrado %1").arg(turn);
               }));
        // Every other change ends a turn on an unselected card: a new result, so its glow, ring
        // and mascot play their animations all along.
        const auto statusAndStep = [](Agent &agent, int turn) {
            agent.status = turn % 2 ? Status::working : Status::ready;
            agent.step = Agent::Step{QStringLiteral("edit"), QStringLiteral("src/archivo_%1.cpp").arg(turn)};
        };
        report("one's status and step changing", changeCost(snapshot, store, seconds, statusAndStep));
        // The same with motion reduced, beside it: what the changes cost apart from those animations.
        store.defaults().setString(QStringLiteral("visualMotion"), QStringLiteral("none"));
        const ChangeCost still = changeCost(snapshot, store, seconds, statusAndStep);
        store.defaults().remove(QStringLiteral("visualMotion"));
        std::printf("  the same with motion reduced: %.1f %% of a core (no bar)\n", percentOf(still.changing));
    }
    return met;
}

// Whether the board is at rest: the camera still and every widget made or dropped.
void waitForRest(BoardCanvas &canvas)
{
    do
        bench::runFor(50);
    while (canvas.pendingWidgets() > 0);
    bench::runFor(BoardCanvas::kCameraRestMs + BoardCanvas::kPictureQuietMs + 400);
}

bool measureZoom(Store &store, BoardCanvas &canvas)
{
    const Snapshot snapshot = board(50);
    store.apply(snapshot);
    while (canvas.cardNodes().size() != 50)
        bench::runFor(50);
    canvas.fit(false);
    waitForRest(canvas);
    // The steps alternate out and in about the fitted zoom.
    const double quietStart = processCpuMs();
    bench::runFor(2000);
    const double quietPerMs = (processCpuMs() - quietStart) / 2000;
    std::vector<double> steps;
    for (int step = 0; step < 8; ++step) {
        QElapsedTimer wall;
        wall.start();
        const double start = processCpuMs();
        canvas.zoom(canvas.magnification() * (step % 2 ? 1.25 : 0.8));
        waitForRest(canvas);
        steps.push_back(std::max(0.0, processCpuMs() - start - quietPerMs * wall.elapsed()));
    }
    const double median = bench::percentile(steps, 0.5);
    std::printf("a zoom step with 50 cards, launch to rest: median %.0f ms, worst %.0f ms of process CPU (bar ≤ %.0f "
                "ms); load %.2f\n",
                median, *std::max_element(steps.begin(), steps.end()), kZoomStepBarMs, load());
    return median <= kZoomStepBarMs;
}

bool measureMemory(Store &store, BoardCanvas &canvas)
{
    const Snapshot snapshot = board(1000);
    store.apply(snapshot);
    while (canvas.cardNodes().size() != 1000)
        bench::runFor(50);
    QRectF bounds;
    for (const auto *card : canvas.cardNodes())
        bounds = bounds.isNull() ? card->frame() : bounds.united(card->frame());
    const QPointF corner = bounds.topLeft();
    canvas.setCamera(corner, 1.0);
    waitForRest(canvas);
    std::vector<double> ends;
    std::printf("ten zoom-out-and-back cycles over 1,000 cards, resident after each:");
    for (int cycle = 0; cycle < 10; ++cycle) {
        constexpr int kFrames = 60;
        for (int frame = 0; frame < kFrames; ++frame) {
            canvas.setCamera(corner, bench::sweepZoom(frame, kFrames, 0.05));
            canvas.window()->repaint();
            bench::runFor(16);
        }
        waitForRest(canvas);
        ends.push_back(residentMB());
        std::printf(" %.0f (heap %.0f)", ends.back(), heapInUseMB());
        std::fflush(stdout);
    }
    const double growth = ends.back() - ends.front();
    std::printf(" MB\n  the tenth ends %.1f MB from the first (bar within %.0f MB); load %.2f\n", growth, kMemoryBarMB,
                load());
    return std::abs(growth) <= kMemoryBarMB;
}

} // namespace

int main(int argc, char **argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    platform::drawWithoutOpenGL();
    QApplication app(argc, argv);
    const QString part = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("all");
    const int seconds = argc > 2 ? std::max(1, atoi(argv[2])) : 5;
    const bool all = part == QLatin1String("all");

    QTemporaryDir home;
    Store store(bench::quietServices(home.filePath(QStringLiteral("Corvane.ini")), true));
    for (const char *key : {"welcomeShown", "layoutGuideShown", "accessIntroShown"})
        store.defaults().setBoolean(QString::fromLatin1(key), true);
    bench::SilentRunner runner(store);
    CorvaneApp corvane(store, ShellViews::built(), noUpdates(), noKeepAwake());
    RootView *window = qobject_cast<RootView *>(corvane.openWindow(QStringLiteral("main")));
    window->setGeometry(0, 0, 1920, 1080);
    bench::runFor(500);
    store.apply(board(1));
    bench::runFor(500);
    auto *canvas = window->findChild<BoardCanvas *>();
    if (!canvas) {
        std::fprintf(stderr, "the window shows no board\n");
        return 2;
    }

    bool met = true;
    if (all || part == QLatin1String("changes"))
        met = measureChanges(store, *canvas, seconds) && met;
    if (all || part == QLatin1String("zoom"))
        met = measureZoom(store, *canvas) && met;
    if (all || part == QLatin1String("memory"))
        met = measureMemory(store, *canvas) && met;
    return met ? 0 : 1;
}
