// The window the application builds (its views with the sidebar's update notices, which a copy
// run from its build folder shows as "Instala Corvane"), on the agents of a real corvane-runner
// taken in through its event stream, and what three things cost it in processor time of the
// whole process, Qt's thread pool included:
//  - one agent renamed ten times a second with `PATCH /api/agents/<id>`, and statuses flipping
//    about ten times a second across the board (one agent a fifth of a second is sent a line,
//    which its `cat` prints: the runner reads it as working, and as ready 3 s later), with 20
//    and with 200 agents on a fitted board (bar: each ≤ 5 % of a core);
//  - one zoom step (Ctrl+− or Ctrl++) with 50 cards, from the command to the camera at rest and
//    the widgets made again (bar: ≤ 150 ms);
//  - ten zoom-out-and-back cycles over 1,000 cards: the resident memory after each (bar: the
//    tenth ends within 20 MB of the first).
// The agents run `cat` and are added through the runner's API as the board grows (20, 50, 200,
// 1,000); the requests that change them go out on one open connection, not waited for, so they
// cost this process next to nothing. Processor time, not wall time: the figures hold on a loaded
// machine. The load is printed beside each figure.
//
// A timed tool, not a Google Benchmark. Run it under Xvfb and a session bus, in a Release build:
//   dbus-run-session -- xvfb-run -a -s "-screen 0 1920x1080x24" build-bench/bench/window_change_probe
//     [changes|zoom|memory|all=all] [seconds=5] [picture.png]
// Given a picture, the window with 20 agents is saved there.
// Exits 1 when a bar is missed, 2 when it cannot measure.
#include "FrameTimes.h"
#include "LightRequests.h"
#include "QuietServices.h"
#include "RunnerKey.h"
#include "RunnerProcess.h"

#include "board/BoardCanvas.h"
#include "card/CardNode.h"
#include "link/Endpoint.h"
#include "platform/SoftwareDrawing.h"
#include "shell/CorvaneApp.h"
#include "shell/RootView.h"
#include "shell/ShippedApp.h"
#include "store/Server.h"
#include "store/Store.h"
#include "updates/AppUpdates.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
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

// The runner, the board that shows its agents, and the requests that change them.
struct Board {
    runner::bench::RunnerProcess &runner;
    runner::bench::LightRequests &requests;
    Store &store;
    BoardCanvas &canvas;

    // Adds agents running `cat` until there are `cards`, and waits until the board shows them
    // all, ready, fitted and at rest; false when they do not come.
    bool growTo(int cards)
    {
        for (int i = int(canvas.cardNodes().size()); i < cards; ++i) {
            QJsonObject more = runner::bench::cardFrame(i);
            more.insert(QStringLiteral("name"), QStringLiteral("agente %1").arg(i + 1));
            if (runner.addAgent(QStringLiteral("cat"), more).isEmpty()) {
                std::fprintf(stderr, "the runner did not add agent %d\n", i + 1);
                return false;
            }
        }
        QElapsedTimer waited;
        waited.start();
        // A new agent reads as working until its terminal has been quiet a while.
        while (canvas.cardNodes().size() != cards || workingAgents() > 0) {
            if (waited.elapsed() > 120000) {
                std::fprintf(stderr, "the board did not show %d ready agents\n", cards);
                return false;
            }
            bench::runFor(100);
        }
        canvas.fit(false);
        bench::runFor(2500);
        return true;
    }
    int workingAgents() const
    {
        const QList<Agent> &agents = store.snapshot.peek().agents;
        return int(std::count_if(agents.begin(), agents.end(),
                                 [](const Agent &agent) { return agent.status == Status::working; }));
    }
    QByteArray agentPath(qsizetype index) const
    {
        return "api/agents/" + Endpoint::segment(store.snapshot.peek().agents.at(index).id).toUtf8();
    }
};

// What a change cost the process, in ms of processor time.
struct ChangeCost {
    double changing = 0; // the median round
    std::vector<double> rounds; // each round's changing spell less its quiet one
    std::vector<double> quiets; // each round's quiet spell: the reference the change is measured against
    int workingAtEnd = 0; // agents that read as working as the last round ended
};

// What `seconds` of `change` (given its turn), made `perSecond` times a second, cost: the
// median of three rounds, each a quiet spell and a changing spell, so a burst of load on the
// machine moves one round and not the figure.
ChangeCost changeCost(Board &board, int seconds, int perSecond, const std::function<void(int)> &change)
{
    constexpr int kRounds = 3;
    // The runner reads an agent as ready 3 s after it last printed, and the longest animation a
    // change starts (a cheer of 1.1 s) ends within the second after.
    constexpr int kSettleMs = 4500;
    int turn = 0;
    QTimer changing;
    changing.setInterval(1000 / perSecond);
    QObject::connect(&changing, &QTimer::timeout, [&] { change(++turn); });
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
    }
    cost.workingAtEnd = board.workingAgents();
    counter.print(std::max(1, changes));
    cost.changing = bench::percentile(cost.rounds, 0.5);
    return cost;
}

// Nothing when it cannot measure; else whether the bars were met.
std::optional<bool> measureChanges(Board &board, int cards, int seconds)
{
    if (!board.growTo(cards))
        return std::nullopt;
    const auto percentOf = [&](double ms) { return 100.0 * ms / (seconds * 1000.0); };
    bool met = true;
    const auto report = [&](const char *what, const ChangeCost &cost) {
        const double percent = percentOf(cost.changing);
        std::printf("%d agents (%s), %s: %.1f %% of a core (bar ≤ %.0f %%), %.1f ms a second; rounds", cards,
                    board.canvas.farShown() ? "far summaries" : "live terminals", what, percent, kChangeBarPercent,
                    cost.changing / seconds);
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
    const QByteArray renamed = board.agentPath(cards / 2);
    report("one renamed 10×/s", changeCost(board, seconds, kChangesPerSecond, [&](int turn) {
               board.requests.send(
                   "PATCH", renamed,
                   QJsonDocument(QJsonObject{{QStringLiteral("name"), QStringLiteral("renombrado %1").arg(turn)}})
                       .toJson(QJsonDocument::Compact));
           }));
    // Each agent in turn is sent a line, which ends a quiet spell: working, then ready 3 s later,
    // so two flips for each line sent.
    const auto sendLine = [&](int turn) {
        board.requests.send("POST", board.agentPath(turn % cards) + "/order",
                            QByteArrayLiteral(R"({"text":"compilando el modulo siguiente"})"));
    };
    const ChangeCost flipping = changeCost(board, seconds, kChangesPerSecond / 2, sendLine);
    report("statuses flipping about 10×/s", flipping);
    std::printf("  %d agents read as working as the last round ended (about 15 while statuses flip as meant)\n",
                flipping.workingAtEnd);
    // The same with motion reduced, beside it: what the flips cost apart from their animations.
    board.store.defaults().setString(QStringLiteral("visualMotion"), QStringLiteral("none"));
    const ChangeCost still = changeCost(board, seconds, kChangesPerSecond / 2, sendLine);
    board.store.defaults().remove(QStringLiteral("visualMotion"));
    std::printf("  the same with motion reduced: %.1f %% of a core (no bar)\n", percentOf(still.changing));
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

std::optional<bool> measureZoom(Board &board)
{
    if (!board.growTo(50))
        return std::nullopt;
    BoardCanvas &canvas = board.canvas;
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

std::optional<bool> measureMemory(Board &board)
{
    if (!board.growTo(1000))
        return std::nullopt;
    BoardCanvas &canvas = board.canvas;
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
    const QString picture = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
    const bool all = part == QLatin1String("all");

    runner::bench::RunnerProcess runner;
    if (!runner.start())
        return 2;
    runner::bench::LightRequests requests(runner.port(), runner.token());

    QTemporaryDir home;
    StoreServices services = bench::quietServices(home.filePath(QStringLiteral("Corvane.ini")), true);
    services.secrets = std::make_shared<bench::RunnerKey>(QString::fromUtf8(runner.token()));
    Store store(std::move(services));
    for (const char *key : {"welcomeShown", "layoutGuideShown", "accessIntroShown"})
        store.defaults().setBoolean(QString::fromLatin1(key), true);
    AppUpdates updates;
    const std::unique_ptr<CorvaneApp> corvane = shippedApp(store, updates);
    // Notes the running version, as the application's launch does: its notes join the notices.
    updates.start();
    RootView *window = qobject_cast<RootView *>(corvane->openWindow(QStringLiteral("main")));
    window->setGeometry(0, 0, 1920, 1080);
    const QUuid server = QUuid::createUuid();
    store.setServers(
        {Server{server, QStringLiteral("Banco"), QStringLiteral("http://127.0.0.1:%1").arg(runner.port())}});
    store.use(server);
    bench::runFor(500);
    auto *canvas = window->findChild<BoardCanvas *>();
    if (!canvas) {
        std::fprintf(stderr, "the window shows no board\n");
        return 2;
    }
    Board board{runner, requests, store, *canvas};

    bool met = true;
    bool measurable = true;
    const auto measured = [&](std::optional<bool> result) {
        measurable = measurable && result;
        met = met && result.value_or(false);
    };
    if (!board.growTo(20))
        return 2;
    if (!picture.isEmpty() && window->grab().save(picture))
        std::printf("picture of the window: %s\n", qPrintable(picture));
    if (all || part == QLatin1String("changes"))
        measured(measureChanges(board, 20, seconds));
    if (all || part == QLatin1String("zoom"))
        measured(measureZoom(board));
    if (all || part == QLatin1String("changes"))
        measured(measureChanges(board, 200, seconds));
    if (all || part == QLatin1String("memory"))
        measured(measureMemory(board));
    return !measurable ? 2 : met ? 0 : 1;
}
