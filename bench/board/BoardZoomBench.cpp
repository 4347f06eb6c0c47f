// A board of fifty cards, thirty of them terminals receiving agent-style output,
// in a real window: the GUI thread's frame times while the camera zooms from
// 1.0 to 0.3 and back over sixty frames, and then, with nothing moving, no
// output and reduced motion on, every timer that still fires.
//
// A timed tool, not a Google Benchmark: it measures frames of a live window.
// Run it under Xvfb in a Release build (without a display it paints offscreen):
//   xvfb-run -a -s "-screen 0 1920x1080x24" build-bench/bench/board_zoom_bench [rounds] [still seconds]
// Each frame is timed from the camera change to the end of the synchronous
// repaint of the window; between frames the event loop runs for 16 ms, so the
// terminals take their output as they would on screen.
#include "AgentStyleOutput.h"
#include "BoardCards.h"
#include "FrameTimes.h"
#include "HeadlessDefault.h"
#include "QuietServices.h"
#include "SilentRunner.h"

#include "board/BoardCanvas.h"
#include "card/CardWidget.h"
#include "card/CorvaneTerminal.h"
#include "platform/Defaults.h"
#include "store/Store.h"

#include <QApplication>
#include <QHash>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <map>
#include <typeinfo>
#include <vector>

using namespace corvane;

namespace {

constexpr int kCards = 50;
constexpr int kTerminals = 30;
constexpr int kFrames = 60;

// The class of an object: its meta-object's, or for a plain QObject subclass without one, the
// C++ type's (Qt's internal caches are such).
std::string classOf(const QObject *object)
{
    if (object->metaObject() != &QObject::staticMetaObject)
        return object->metaObject()->className();
    int status = 0;
    char *name = abi::__cxa_demangle(typeid(*object).name(), nullptr, nullptr, &status);
    const std::string shown = status == 0 ? name : typeid(*object).name();
    std::free(name);
    return shown;
}

// Every timer event the application delivers, by the class of its receiver.
class TimerCounter : public QObject {
public:
    std::map<std::string, int> fired;
    const QObject *ignored = nullptr; // the bench's own wait
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Timer && watched != ignored) {
            const QObject *owner = watched->parent() && watched->inherits("QTimer") ? watched->parent() : watched;
            ++fired[classOf(owner) + (watched != owner ? " (QTimer)" : "")];
        }
        return false;
    }
};

Snapshot board()
{
    Snapshot snapshot;
    for (int p = 0; p < 5; ++p) {
        Project project;
        project.id = QStringLiteral("p%1").arg(p);
        project.name = QStringLiteral("Proyecto %1").arg(p);
        project.path = QStringLiteral("/src/proyecto-%1").arg(p);
        snapshot.projects.append(project);
    }
    for (int i = 0; i < kCards; ++i) {
        Agent agent = bench::gridAgent(i, 10);
        if (i < kTerminals) {
            agent.kind = Agent::Kind::cli;
            agent.status = Status::working;
        }
        agent.projectId = QStringLiteral("p%1").arg(i % 5);
        agent.cwd = QStringLiteral("/src");
        snapshot.agents.append(agent);
    }
    return snapshot;
}

} // namespace

int main(int argc, char **argv)
{
    bench::paintOffscreenWithoutDisplay();
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    // Qt trims its own caches on timers of seconds: a longer still look tells them apart.
    const int stillSeconds = argc > 2 ? std::max(1, atoi(argv[2])) : 3;

    QTemporaryDir home;
    Store store(bench::quietServices(home.filePath(QStringLiteral("Corvane.ini")), true));
    bench::SilentRunner runner(store);

    QWidget window;
    window.resize(1600, 1000);
    BoardCanvas *canvas = bench::showBoard(window, store, board());
    bench::runFor(300);

    // Thirty terminals print fifty lines a second each.
    const std::string output = bench::agentStyleOutput(4000, 100);
    std::vector<QByteArray> lines;
    for (size_t from = 0; from < output.size();) {
        size_t end = output.find("\r\n", from);
        end = end == std::string::npos ? output.size() : end + 2;
        lines.emplace_back(output.data() + from, qsizetype(end - from));
        from = end;
    }
    // Output goes to the terminals of the cards that have widgets at the time, as streams do.
    size_t next = 0;
    QTimer printing;
    printing.setInterval(20);
    QObject::connect(&printing, &QTimer::timeout, [&] {
        for (CardWidget *card : canvas->widgets())
            if (card->model().agent().kind == Agent::Kind::cli)
                card->terminal()->feed(lines[next++ % lines.size()]);
    });
    printing.start();
    bench::runFor(500);

    bench::FrameTimes times;
    const QPointF centre = canvas->documentPoint(QPointF(canvas->width(), canvas->height()) / 2);
    // The board's middle at zoom 1, where each sweep starts, rather than the fitted board.
    canvas->setCamera(centre - QPointF(canvas->width(), canvas->height()) / 2, 1.0);
    for (int round = 0; round < rounds; ++round) {
        // Each round starts from a camera at rest, as a user's zoom does.
        bench::runFor(500);
        times.startZoom();
        for (int frame = 0; frame < kFrames; ++frame) {
            const double zoom = bench::sweepZoom(frame, kFrames, 0.3);
            times.time(window, [&] {
                canvas->setCamera(centre - QPointF(canvas->width(), canvas->height()) / zoom / 2, zoom);
            });
            bench::runFor(16);
        }
    }
    int printingCards = 0;
    for (CardWidget *card : canvas->widgets())
        printingCards += card->model().agent().kind == Agent::Kind::cli;
    std::printf("board zoom 1.0 → 0.3 → 1.0, %d cards (%lld with widgets at rest, %d of them printing), %d frames × "
                "%d rounds\n",
                kCards, qlonglong(canvas->widgets().size()), printingCards, kFrames, rounds);
    times.print();
    std::printf("    of which moving the camera and the cards: median %.2f ms, p90 %.2f ms\n",
                bench::percentile(times.moves, 0.5), bench::percentile(times.moves, 0.9));

    // Still: no output, nothing moving, reduced motion on.
    printing.stop();
    platform::Defaults::shared().setString(QStringLiteral("visualMotion"), QStringLiteral("none"));
    bench::runFor(1500);
    TimerCounter counter;
    QEventLoop still;
    QTimer stillFor;
    stillFor.setSingleShot(true);
    QObject::connect(&stillFor, &QTimer::timeout, &still, &QEventLoop::quit);
    counter.ignored = &stillFor;
    app.installEventFilter(&counter);
    stillFor.start(stillSeconds * 1000);
    still.exec();
    app.removeEventFilter(&counter);
    int total = 0;
    for (const auto &[owner, count] : counter.fired)
        total += count;
    std::printf("  still board, reduced motion, %d s: %d timer events\n", stillSeconds, total);
    for (const auto &[owner, count] : counter.fired)
        std::printf("    %s: %d\n", owner.c_str(), count);
    return 0;
}
