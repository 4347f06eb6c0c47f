// corvane-runner watching agents that print a line at a time: starts the runner program on a
// fresh home with `agents` command-line agents each printing `rate` lines a second, watches
// every terminal as a card does, and measures the processor time the runner takes.
//   busy_agents_probe [seconds=30] [agents=20] [rate=20] [limit-percent=5]
// Exits 1 when the runner takes more than the limit, in percent of a core.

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

// Runs the event loop (so the readers read) for a while.
void runFor(std::chrono::milliseconds duration)
{
    QTimer::singleShot(duration, QCoreApplication::instance(), &QCoreApplication::quit);
    QCoreApplication::exec();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 30;
    const int agentCount = argc > 2 ? std::atoi(argv[2]) : 20;
    const int rate = argc > 3 ? std::atoi(argv[3]) : 20;
    const double limit = argc > 4 ? std::atof(argv[4]) : 5;

    RunnerProcess runner;
    if (!runner.start())
        return 2;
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
            return 2;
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
    const double percent = 100.0 * (runner.cpuSeconds() - cpuBefore) / elapsed;

    std::printf("%d agents at %d lines/s, each watched, for %.0f s: %.1f KiB/s read by the watchers\n", agentCount,
                rate, elapsed, double(received - receivedBefore) / 1024.0 / elapsed);
    std::printf("runner: %.2f %% of a core (limit %.0f %%), %.1f MiB resident; load average %.2f\n", percent, limit,
                runner.residentMiB(), loadAverage());
    return percent <= limit ? 0 : 1;
}
