// Twenty agents each printing twenty lines a second, watched in Corvane on a fitted board where
// every card shows its live terminal, against the same twenty loops in twenty xterm windows tiled
// over the same screen: the processor time each side costs over the same span, with the X
// server's, their memory and the ratio.
//
// One X server of its own (Xvfb, on a free display) serves both halves in turn. Corvane's side is
// the application as a user starts it, with the runner it starts and a session bus of its own,
// and whatever else runs under them; the xterm side is the twenty xterms. The loops themselves
// (each shell and the `sleep` it runs) count on neither side. Time is read from /proc: each
// process's own, and its ended children's that it waited for.
//
// A timed tool, not a Google Benchmark. Run it in a Release build; it needs xterm and Xvfb:
//   build-bench/bench/side_by_side_probe [seconds=30] [screens folder]
// Given a folder, pictures of the screen in each half (side-corvane.png, side-xterm.png) land there.
// CORVANE_APP and CORVANE_RUNNER name other builds to measure: one with debug information, say, to
// profile the application with `perf record -p` while it is measured.
// Exits 1 when Corvane's side costs more than the xterms', 2 when it cannot measure.
#include "CorvaneProcess.h"
#include "ProcessTree.h"
#include "RunnerProcess.h"
#include "VirtualScreen.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

using namespace corvane;
using namespace corvane::bench;

namespace {

constexpr int kLoops = 20;
constexpr int kColumns = 5;
constexpr QSize kScreen(1920, 1080);
constexpr int kSettleMs = 10000;
constexpr double kBar = 1.0;
constexpr double kRunnerBarPercent = 5;

// Each loop prints a line like an agent at work, twenty a second (less the time its `sleep`
// takes to start).
constexpr char kLoop[] = R"(n=0
while :; do
  n=$((n + 1))
  echo "paso $n: compilando el modulo $((n % 37 + 1)) de 37; pruebas en verde hasta ahora"
  sleep 0.05
done
)";

void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The command line of a loop's shell, as the runner and xterm start it (an xterm's own names the
// script too, after other words).
QByteArray loopShell(const QString &loop)
{
    return QByteArrayLiteral("/bin/sh") + '\0' + loop.toUtf8() + '\0';
}

void picture(const QString &folder, const QString &name)
{
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(name);
    if (QGuiApplication::primaryScreen()->grabWindow(0).save(path))
        std::printf("picture of the screen: %s\n", qPrintable(path));
}

struct Figures {
    double seconds = 0;
    // Processor seconds of each of the side's own processes, and of the X server.
    CpuTimes spent;
    double xServer = 0;
    Memory memory;
    double xResidentMiB = 0;
    double load = 0;
    double programs() const { return corvane::bench::total(spent); }
    double total() const { return programs() + xServer; }
    double percent(double cpu) const { return 100.0 * cpu / seconds; }
};

// The processes under `roots`, less the loops, and the X server over `seconds`.
Figures measure(const QList<qint64> &roots, qint64 xServer, const QByteArray &loops, int seconds)
{
    const CpuTimes programs = cpuTimes(processTree(roots, loops));
    const CpuTimes server = cpuTimes({xServer});
    QElapsedTimer clock;
    clock.start();
    runFor(seconds * 1000);
    Figures figures;
    const QList<qint64> after = processTree(roots, loops);
    figures.spent = cpuSpent(programs, cpuTimes(after));
    figures.xServer = total(cpuSpent(server, cpuTimes({xServer})));
    figures.seconds = clock.nsecsElapsed() / 1e9;
    figures.memory = memoryOf(after);
    figures.xResidentMiB = runner::bench::residentMiBOf(xServer);
    figures.load = runner::bench::loadAverage();
    return figures;
}

void print(const char *side, const char *programs, const Figures &f)
{
    std::printf("%s: %s %.1f %% + X %.1f %% = %.1f %% of a core over %.1f s; resident %.0f MiB (proportional "
                "%.0f MiB), X %.0f MiB; load %.2f\n",
                side, programs, f.percent(f.programs()), f.percent(f.xServer), f.percent(f.total()), f.seconds,
                f.memory.residentMiB, f.memory.proportionalMiB, f.xResidentMiB, f.load);
}

// Corvane with its runner, the loops as its agents on a fitted board.
std::optional<Figures> corvaneSide(const QString &root, const VirtualScreen &screen, const QString &loop, int seconds,
                                   const QString &pictures)
{
    CorvaneProcess corvane(root, screen.display(), QRect(QPoint(0, 0), kScreen));
    if (!corvane.start())
        return std::nullopt;
    // Small cards, five a row: fitted on the screen, each shows its terminal.
    for (int i = 0; i < kLoops; ++i)
        if (corvane.runner()
                .addAgent(QStringLiteral("/bin/sh ") + loop,
                          {{QStringLiteral("name"), QStringLiteral("bucle %1").arg(i + 1)},
                           {QStringLiteral("x"), (i % kColumns) * 504},
                           {QStringLiteral("y"), (i / kColumns) * 344},
                           {QStringLiteral("w"), 480},
                           {QStringLiteral("h"), 320}})
                .isEmpty()) {
            std::fprintf(stderr, "the runner did not add agent %d\n", i + 1);
            return std::nullopt;
        }
    runFor(kSettleMs);
    picture(pictures, QStringLiteral("side-corvane.png"));
    runFor(1000);
    const Figures figures = measure({corvane.pid(), corvane.busPid()}, screen.pid(), loopShell(loop), seconds);
    print("Corvane", "app, runner and bus", figures);
    const double app = figures.spent.value(corvane.pid());
    const double runner = figures.spent.value(corvane.runnerPid());
    const double bus = figures.spent.value(corvane.busPid());
    std::printf("  app %.1f %%, runner %.1f %% (its own bar %.0f %%), bus %.1f %%, the rest %.1f %%\n",
                figures.percent(app), figures.percent(runner), kRunnerBarPercent, figures.percent(bus),
                figures.percent(std::max(0.0, figures.programs() - app - runner - bus)));
    return figures;
}

// The loops in xterms tiled over the screen.
Figures xtermSide(const VirtualScreen &screen, const QString &loop, int seconds, const QString &pictures)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), screen.display());
    const int rows = (kLoops + kColumns - 1) / kColumns;
    const QSize tile(kScreen.width() / kColumns, kScreen.height() / rows);
    // xterm's default font draws 6 × 13 pixel cells, with a border of 2 pixels round them.
    const QSize cells((tile.width() - 4) / 6, (tile.height() - 4) / 13);
    std::vector<std::unique_ptr<QProcess>> xterms;
    QList<qint64> pids;
    for (int i = 0; i < kLoops; ++i) {
        auto &xterm = xterms.emplace_back(std::make_unique<QProcess>());
        endWithTool(*xterm);
        xterm->setProcessEnvironment(environment);
        xterm->setStandardOutputFile(QProcess::nullDevice());
        xterm->setStandardErrorFile(QProcess::nullDevice());
        xterm->start(QStringLiteral("xterm"),
                     {QStringLiteral("-geometry"),
                      QStringLiteral("%1x%2+%3+%4")
                          .arg(cells.width())
                          .arg(cells.height())
                          .arg((i % kColumns) * tile.width())
                          .arg((i / kColumns) * tile.height()),
                      QStringLiteral("-e"), QStringLiteral("/bin/sh"), loop});
        xterm->waitForStarted();
        pids << xterm->processId();
    }
    runFor(kSettleMs);
    picture(pictures, QStringLiteral("side-xterm.png"));
    runFor(1000);
    const Figures figures = measure(pids, screen.pid(), loopShell(loop), seconds);
    print("xterm ×20", "xterms", figures);
    for (auto &xterm : xterms)
        xterm->terminate();
    for (auto &xterm : xterms)
        if (!xterm->waitForFinished(5000))
            xterm->kill();
    return figures;
}

} // namespace

int main(int argc, char **argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    const QString pictures = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    for (const char *program : {"xterm", "Xvfb", "dbus-daemon"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty()) {
            std::fprintf(stderr,
                         "side_by_side_probe needs `%s`, which is not installed here (scripts/setup installs it)\n",
                         program);
            return 2;
        }

    VirtualScreen screen;
    if (!screen.start(kScreen))
        return 2;
    qputenv("DISPLAY", screen.display().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);

    QTemporaryDir root;
    const QString loop = root.filePath(QStringLiteral("side-by-side-loop.sh"));
    QFile script(loop);
    if (!script.open(QIODevice::WriteOnly) || script.write(kLoop) < 0)
        return 2;
    script.close();
    std::printf("%d loops at 20 lines/s, %d s measured after %d s of settling, on %s (%dx%d); load %.2f\n", kLoops,
                seconds, kSettleMs / 1000, qPrintable(screen.display()), kScreen.width(), kScreen.height(),
                runner::bench::loadAverage());

    const std::optional<Figures> corvane = corvaneSide(root.filePath(QStringLiteral("corvane")), screen, loop, seconds,
                                                       pictures);
    if (!corvane)
        return 2;
    const Figures xterms = xtermSide(screen, loop, seconds, pictures);
    const double ratio = (corvane->total() / corvane->seconds) / (xterms.total() / xterms.seconds);
    std::printf("Corvane / xterms: %.2f× (bar ≤ %.1f×): %s\n", ratio, kBar, ratio <= kBar ? "met" : "missed");
    return ratio <= kBar ? 0 : 1;
}
