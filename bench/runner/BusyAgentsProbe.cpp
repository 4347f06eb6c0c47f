// corvane-runner watching agents that print a line at a time: starts the runner program on a
// fresh home with `agents` command-line agents each printing `rate` lines a second, watches
// every terminal as a card does, and measures the processor time the runner takes.
//   busy_agents_probe [seconds=30] [agents=20] [rate=20] [limit-percent=5] [idle=0]
// Exits 1 when the runner takes more than the limit, in percent of a core. With idle agents
// (each running `cat`, unwatched), a second runner has them beside the busy ones, and the probe
// also exits 1 when that runner takes more than 1.5 times the first.

#include "RunnerProcess.h"
#include "StreamReader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <vector>

using corvane::runner::bench::loadAverage;
using corvane::runner::bench::RunnerProcess;
using corvane::runner::bench::StreamReader;

namespace {

struct Cost {
    double percent = -1; // of a core
    double kibPerSecond = 0; // read by the watchers
    double residentMiB = 0;
};

// Runs the event loop (so the readers read) for a while.
void runFor(std::chrono::milliseconds duration)
{
    QTimer::singleShot(duration, QCoreApplication::instance(), &QCoreApplication::quit);
    QCoreApplication::exec();
}

// A runner with `idle` agents that wait and `agentCount` that print, measured for `seconds`.
Cost measure(int seconds, int agentCount, int rate, int idle)
{
    RunnerProcess runner;
    if (!runner.start())
        return {};
    for (int i = 0; i < idle; ++i)
        if (runner.addAgent(QStringLiteral("cat")).isEmpty()) {
            std::fprintf(stderr, "could not add the idle agents\n");
            return {};
        }
    // A line of an agent at work, with colour, every 1/rate s (perl sleeps without a process per line).
    const QString command = QStringLiteral(
                                R"(perl -e '$| = 1; for (my $i = 1;; ++$i) { )"
                                R"(printf "\033[32m*\033[0m paso %d: compilando el modulo de la tarea\n", $i; )"
                                R"(select(undef, undef, undef, %1); }')")
                                .arg(1.0 / rate, 0, 'f', 4);
    qint64 received = 0;
    std::vector<std::unique_ptr<StreamReader>> watchers;
    for (int i = 0; i < agentCount; ++i) {
        const QString agent = runner.addAgent(command);
        if (agent.isEmpty()) {
            std::fprintf(stderr, "could not add the agents\n");
            return {};
        }
        watchers.push_back(std::make_unique<StreamReader>(runner, QStringLiteral("ws/term/") + agent, &received));
    }
    runFor(std::chrono::seconds(3)); // the agents start and the watchers attach

    const double cpuBefore = runner.cpuSeconds();
    const qint64 receivedBefore = received;
    QElapsedTimer clock;
    clock.start();
    runFor(std::chrono::seconds(seconds));
    const double elapsed = double(clock.elapsed()) / 1000.0;
    return {100.0 * (runner.cpuSeconds() - cpuBefore) / elapsed, double(received - receivedBefore) / 1024.0 / elapsed,
            runner.residentMiB()};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 30;
    const int agentCount = argc > 2 ? std::atoi(argv[2]) : 20;
    const int rate = argc > 3 ? std::atoi(argv[3]) : 20;
    const double limit = argc > 4 ? std::atof(argv[4]) : 5;
    const int idle = argc > 5 ? std::atoi(argv[5]) : 0;

    const Cost busy = measure(seconds, agentCount, rate, 0);
    if (busy.percent < 0)
        return 2;
    std::printf("%d agents at %d lines/s, each watched, for %d s: %.1f KiB/s read by the watchers\n", agentCount, rate,
                seconds, busy.kibPerSecond);
    std::printf("runner: %.2f %% of a core (limit %.0f %%), %.1f MiB resident; load average %.2f\n", busy.percent,
                limit, busy.residentMiB, loadAverage());
    if (idle <= 0)
        return busy.percent <= limit ? 0 : 1;

    const Cost crowded = measure(seconds, agentCount, rate, idle);
    if (crowded.percent < 0)
        return 2;
    const double ratio = crowded.percent / busy.percent;
    std::printf("with %d idle agents beside them: %.1f KiB/s read, runner %.2f %% of a core, %.1f MiB resident; "
                "%.2f times the busy agents alone (limit 1.5); load average %.2f\n",
                idle, crowded.kibPerSecond, crowded.percent, crowded.residentMiB, ratio, loadAverage());
    return busy.percent <= limit && ratio <= 1.5 ? 0 : 1;
}
