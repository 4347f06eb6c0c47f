// A thousand agents in corvane-runner, watched from a board window in this process: the time
// from the window's launch until its GUI thread is idle (no 50 ms slice with 20 ms or more of
// its CPU), the process's resident memory then, and the frame times of a zoom from one corner
// of the board out over all of them and back.
//
// Starts the runner program on a fresh home and adds command agents that run `cat` (quiet,
// waiting on their terminals), forty cards a row; the window connects once they all read as
// ready, as when it opens on a runner that has been up.
// A timed tool, not a Google Benchmark. Run it under Xvfb and a session bus, as the window
// runs, in a Release build (one command line):
//   dbus-run-session -- xvfb-run -a -s "-screen 0 1920x1080x24"
//     build-bench/bench/thousand_agents_probe [agents=1000] [picture.png]
// Exits 1 when a bar is missed: idle within 3 s, under 150 MB, zoom median < 8 ms, p90 < 16 ms.
#include "FrameTimes.h"
#include "QuietServices.h"
#include "RunnerKey.h"
#include "RunnerProcess.h"

#include "board/BoardCanvas.h"
#include "card/CardNode.h"
#include "platform/SoftwareDrawing.h"
#include "store/Server.h"
#include "store/Store.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace corvane;

namespace {

constexpr double kIdleBarMs = 3000;
constexpr double kMemoryBarMB = 150;
constexpr int kSliceMs = 50;
constexpr double kBusySliceMs = 20;
// The window counts as idle once this many slices in a row were quiet.
constexpr int kQuietSlices = 40;
constexpr int kFrames = 60;

// This process's resident memory in megabytes of 10^6 bytes, the bar's unit.
double residentMB()
{
    return runner::bench::residentMiBOf(0) * 1.048576;
}

} // namespace

int main(int argc, char **argv)
{
    platform::drawWithoutOpenGL();
    QApplication app(argc, argv);
    const int agents = argc > 1 ? std::max(1, atoi(argv[1])) : 1000;
    const QString picture = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();

    runner::bench::RunnerProcess runner;
    if (!runner.start())
        return 1;
    QElapsedTimer adding;
    adding.start();
    // Forty cards a row, each where the window would have put it.
    for (int i = 0; i < agents; ++i)
        if (runner
                .addAgent(QStringLiteral("cat"),
                          {{QStringLiteral("x"), (i % 40) * 744},
                           {QStringLiteral("y"), (i / 40) * 480},
                           {QStringLiteral("w"), 720},
                           {QStringLiteral("h"), 456}})
                .isEmpty()) {
            std::fprintf(stderr, "the runner did not add agent %d\n", i + 1);
            return 1;
        }
    std::printf("%d agents running `cat` added in %.1f s (load %.2f)\n", agents, adding.elapsed() / 1000.0,
                runner::bench::loadAverage());
    // A new agent reads as working until its terminal has been quiet a while; the window opens
    // once every one reads as ready, as when it opens on a runner that has been up.
    QElapsedTimer settling;
    settling.start();
    while (!runner.client().allReady()) {
        if (settling.elapsed() > 60000) {
            std::fprintf(stderr, "the agents did not settle within a minute\n");
            return 1;
        }
        bench::runFor(200);
    }
    std::printf("all ready %.1f s later\n", settling.elapsed() / 1000.0);

    QTemporaryDir home;
    StoreServices services = bench::quietServices(home.filePath(QStringLiteral("Corvane.ini")), true);
    services.secrets = std::make_shared<bench::RunnerKey>(QString::fromUtf8(runner.token()));
    const double memoryBefore = residentMB();

    // Launch: the window shows and connects; each slice's GUI CPU is noted until a long quiet.
    QElapsedTimer launch;
    launch.start();
    Store store(std::move(services));
    QWidget window;
    window.resize(1600, 1000);
    auto *canvas = new BoardCanvas(store, &window);
    canvas->setGeometry(window.rect());
    window.show();
    const QUuid server = QUuid::createUuid();
    store.setServers(
        {Server{server, QStringLiteral("Local"), QStringLiteral("http://127.0.0.1:%1").arg(runner.port())}});
    store.use(server);

    double lastBusyEnd = 0;
    double busiest = 0;
    double cardsThere = -1;
    int quiet = 0;
    while (launch.elapsed() < 120000) {
        const double cpu = bench::threadCpuMs();
        bench::runFor(kSliceMs);
        const double spent = bench::threadCpuMs() - cpu;
        busiest = std::max(busiest, spent);
        const bool allThere = canvas->cardNodes().size() == agents;
        if (allThere && cardsThere < 0)
            cardsThere = launch.nsecsElapsed() / 1e6;
        if (spent >= kBusySliceMs || !allThere) {
            lastBusyEnd = launch.nsecsElapsed() / 1e6;
            quiet = 0;
        } else if (++quiet == kQuietSlices) {
            break;
        }
    }
    const double memory = residentMB();
    std::printf(
        "launch to an idle window with %lld cards (%lld widgets): %.0f ms (bar %.0f ms; every card there at %.0f ms), "
        "busiest slice %.1f ms; "
        "resident %.0f MB (bar %.0f MB; %.0f MB before the window)\n",
        qlonglong(canvas->cardNodes().size()), qlonglong(canvas->widgets().size()), lastBusyEnd, kIdleBarMs, cardsThere,
        busiest, memory, kMemoryBarMB, memoryBefore);

    // From a corner of the board at zoom 1 out over all of them and back.
    QRectF bounds;
    for (const CardNode *card : canvas->cardNodes())
        bounds = bounds.isNull() ? card->frame() : bounds.united(card->frame());
    const QPointF corner = bounds.topLeft();
    canvas->setCamera(corner, 1.0);
    bench::runFor(1000);
    bench::FrameTimes times;
    for (int round = 0; round < 3; ++round) {
        bench::runFor(500);
        times.startZoom();
        for (int frame = 0; frame < kFrames; ++frame) {
            const double zoom = bench::sweepZoom(frame, kFrames, 0.2);
            times.time(window, [&] { canvas->setCamera(corner, zoom); });
            bench::runFor(16);
        }
    }
    std::printf("zoom 1.0 → 0.2 → 1.0 from a corner, %d frames × 3 rounds (bars: median < 8 ms, p90 < 16 ms)\n",
                kFrames);
    times.print();
    std::printf("load average %.2f\n", runner::bench::loadAverage());
    if (!picture.isEmpty()) {
        canvas->setCamera(corner, 0.2);
        bench::runFor(1000);
        window.grab().save(picture);
    }
    const bool met = lastBusyEnd <= kIdleBarMs && memory < kMemoryBarMB && bench::percentile(times.frames, 0.5) < 8
        && bench::percentile(times.frames, 0.9) < 16;
    return met ? 0 : 1;
}
