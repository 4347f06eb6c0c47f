// Twenty agents each printing a line at a set interval, watched in Corvane on a fitted board where
// every card shows its live terminal, against the same twenty loops in twenty xterm windows tiled
// over the same screen: the processor time each side costs over the same span, with the X
// server's, their memory and the ratios.
//
// One X server of its own (Xvfb, on a free display) serves both halves in turn. Corvane's side is
// the application as a user starts it, with the runner it starts and a session bus of its own,
// and whatever else runs under them; the xterm side is the twenty xterms. The loops themselves
// (each shell and the `sleep` it runs) count on neither side. Time is read from /proc: each
// process's own, and its ended children's that it waited for.
//
// Two cases, each with its bar on the application and its runner against the xterms: a line
// every 0.5 s per loop (bar ≤ 1.0×), and a line every 0.05 s, about 18 a second once `sleep` has
// started (bar ≤ 0.6×). Beside each, everything on Corvane's side with the X server against the
// xterms with it, which must stay ≤ 1.0× in both.
//
// A timed tool, not a Google Benchmark. Run it in a Release build; it needs xterm and Xvfb:
//   build-bench/bench/side_by_side_probe [seconds=30] [screens folder] [interval in s]
// Given an interval, only that case runs (with no bar unless it is one of the two). Given a folder,
// pictures of the screen in each half (side-corvane-<interval>.png, side-xterm-<interval>.png)
// land there. CORVANE_APP and CORVANE_RUNNER name other builds to measure: one with debug
// information, say, to profile the application with `perf record -p` while it is measured.
// Exits 1 when a bar is missed, 2 when it cannot measure.
#include "CorvaneProcess.h"
#include "ProcessTree.h"
#include "RunnerProcess.h"
#include "SpanCost.h"
#include "VirtualScreen.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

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
// Corvane's whole side with the X server against the xterms with it, in every case.
constexpr double kWholeSideBar = 1.0;
constexpr double kRunnerBarPercent = 5;

// The intervals measured by default, each with its bar on the application and its runner.
struct Case {
    const char *interval;
    double bar;
};
constexpr Case kCases[] = {{"0.5", 1.0}, {"0.05", 0.6}};

// Each loop prints a line like an agent at work, then waits the interval its first argument gives.
constexpr char kLoop[] = R"(n=0
while :; do
  n=$((n + 1))
  echo "paso $n: compilando el modulo $((n % 37 + 1)) de 37; pruebas en verde hasta ahora"
  sleep "$1"
done
)";

// The start of a loop's shell's command line, as the runner and xterm start it (an xterm's own
// names the script too, after other words).
QByteArray loopShell(const QString &loop)
{
    return QByteArrayLiteral("/bin/sh") + '\0' + loop.toUtf8() + '\0';
}

void print(const char *side, const char *programs, const SpanCost &f)
{
    std::printf("%s: %s %.1f %% + X %.1f %% = %.1f %% of a core over %.1f s; resident %.0f MiB (proportional "
                "%.0f MiB), X %.0f MiB; load %.2f\n",
                side, programs, f.percent(f.programs()), f.percent(f.xServer), f.percent(f.total()), f.seconds,
                f.memory.residentMiB, f.memory.proportionalMiB, f.xResidentMiB, f.load);
}

// What Corvane's side cost, and its application and runner's share of it.
struct CorvaneCost {
    SpanCost whole;
    double appAndRunner = 0;
};

// Corvane with its runner, the loops as its agents on a fitted board.
std::optional<CorvaneCost> corvaneSide(const QString &root, const VirtualScreen &screen, const QString &loop,
                                       const QString &interval, int seconds, const QString &pictures)
{
    CorvaneProcess corvane(root, screen.display(), QRect(QPoint(0, 0), kScreen));
    if (!corvane.start())
        return std::nullopt;
    // Small cards, five a row: fitted on the screen, each shows its terminal.
    for (int i = 0; i < kLoops; ++i)
        if (corvane.runner()
                .addAgent(QStringLiteral("/bin/sh %1 %2").arg(loop, interval),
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
    picture(pictures, QStringLiteral("side-corvane-%1.png").arg(interval));
    runFor(1000);
    CorvaneCost cost;
    SpanCost &f = cost.whole;
    f = measure({corvane.pid(), corvane.busPid()}, screen.pid(), loopShell(loop), seconds);
    print("Corvane", "app, runner and bus", f);
    const double app = f.spent.value(corvane.pid());
    const double runner = f.spent.value(corvane.runnerPid());
    const double bus = f.spent.value(corvane.busPid());
    cost.appAndRunner = app + runner;
    std::printf("  app %.1f %%, runner %.1f %% (its own bar %.0f %%), bus %.1f %%, the rest %.1f %%\n", f.percent(app),
                f.percent(runner), kRunnerBarPercent, f.percent(bus),
                f.percent(std::max(0.0, f.programs() - app - runner - bus)));
    return cost;
}

// The loops in xterms tiled over the screen.
SpanCost xtermSide(const VirtualScreen &screen, const QString &loop, const QString &interval, int seconds,
                   const QString &pictures)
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
                      QStringLiteral("-e"), QStringLiteral("/bin/sh"), loop, interval});
        xterm->waitForStarted();
        pids << xterm->processId();
    }
    runFor(kSettleMs);
    picture(pictures, QStringLiteral("side-xterm-%1.png").arg(interval));
    runFor(1000);
    const SpanCost cost = measure(pids, screen.pid(), loopShell(loop), seconds);
    print("xterm ×20", "xterms", cost);
    for (auto &xterm : xterms)
        xterm->terminate();
    for (auto &xterm : xterms)
        if (!xterm->waitForFinished(5000))
            xterm->kill();
    return cost;
}

// Both sides at `interval`; whether the bars were met, nothing when it could not measure.
std::optional<bool> compare(const QString &root, const VirtualScreen &screen, const QString &loop,
                            const QString &interval, std::optional<double> bar, int seconds, const QString &pictures)
{
    std::printf("== a line every %s s from each of %d loops; load %.2f\n", qPrintable(interval), kLoops,
                runner::bench::loadAverage());
    const std::optional<CorvaneCost> corvane = corvaneSide(root, screen, loop, interval, seconds, pictures);
    if (!corvane)
        return std::nullopt;
    const SpanCost xterms = xtermSide(screen, loop, interval, seconds, pictures);
    const double xtermRate = xterms.programs() / xterms.seconds;
    const double programs = (corvane->appAndRunner / corvane->whole.seconds) / xtermRate;
    const double whole = (corvane->whole.total() / corvane->whole.seconds) / (xterms.total() / xterms.seconds);
    const bool met = (!bar || programs <= *bar) && whole <= kWholeSideBar;
    if (bar)
        std::printf("app + runner / xterms: %.2f× (bar ≤ %.1f×)", programs, *bar);
    else
        std::printf("app + runner / xterms: %.2f× (no bar at this interval)", programs);
    std::printf("; Corvane's side + X / xterms + X: %.2f× (bar ≤ %.1f×): %s; load %.2f\n", whole, kWholeSideBar,
                met ? "met" : "missed", runner::bench::loadAverage());
    return met;
}

} // namespace

int main(int argc, char **argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    const QString pictures = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    if (!installed("side_by_side_probe", {"xterm", "Xvfb", "dbus-daemon"}))
        return 2;
    std::vector<std::pair<QString, std::optional<double>>> cases;
    if (argc > 3) {
        const QString interval = QString::fromLocal8Bit(argv[3]);
        const auto known = std::find_if(std::begin(kCases), std::end(kCases),
                                        [&](const Case &c) { return interval == QLatin1String(c.interval); });
        cases.emplace_back(interval, known != std::end(kCases) ? std::optional(known->bar) : std::nullopt);
    } else {
        for (const Case &c : kCases)
            cases.emplace_back(QString::fromLatin1(c.interval), c.bar);
    }

    VirtualScreen screen;
    if (!screen.startForThisTool(kScreen))
        return 2;
    QGuiApplication app(argc, argv);

    QTemporaryDir root;
    const QString loop = root.filePath(QStringLiteral("side-by-side-loop.sh"));
    QFile script(loop);
    if (!script.open(QIODevice::WriteOnly) || script.write(kLoop) < 0)
        return 2;
    script.close();
    std::printf("%d loops, %d s measured after %d s of settling, on %s (%dx%d); load %.2f\n", kLoops, seconds,
                kSettleMs / 1000, qPrintable(screen.display()), kScreen.width(), kScreen.height(),
                runner::bench::loadAverage());

    bool met = true;
    for (const auto &[interval, bar] : cases) {
        const std::optional<bool> caseMet = compare(root.filePath(QStringLiteral("corvane-") + interval), screen, loop,
                                                    interval, bar, seconds, pictures);
        if (!caseMet)
            return 2;
        met = met && *caseMet;
    }
    return met ? 0 : 1;
}
