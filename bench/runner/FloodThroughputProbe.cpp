// corvane-runner with many agents printing flat out, against as many bare readers: starts the
// runner program on a fresh home and, in alternate rounds, has `agents` programs write
// `megabytes` MB of zeros each, first in terminals of their own read by threads that only count,
// then as agents of the runner, each watched by a socket that only counts.
//   flood_throughput_probe [agents=20] [megabytes=50] [rounds=3]
// Prints each round's rates with the load, and the ratio of the totals; exits 1 when the agents
// reach less than half the bare readers' rate.

#include "BareReaders.h"
#include "CountingWatchers.h"
#include "RunnerProcess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <cstdio>

using namespace corvane::runner::bench;

namespace {

// Starts the agents, which all wait for one file before they write; their ids.
QStringList addWaitingAgents(RunnerProcess &runner, const QString &project, int count, const QString &go, qint64 bytes)
{
    const QString command = QStringLiteral("sh -c 'while [ ! -e %1 ]; do sleep 0.01; done; exec %2'")
                                .arg(go, QString::fromLatin1(writeZeros(bytes)));
    QStringList agents;
    for (int i = 0; i < count; ++i)
        agents << runner
                      .call("POST", QStringLiteral("api/agents"),
                            {{QStringLiteral("kind"), QStringLiteral("cli")},
                             {QStringLiteral("cli"), QStringLiteral("custom")},
                             {QStringLiteral("command"), command},
                             {QStringLiteral("project_id"), project}})
                      .value(QLatin1String("id"))
                      .toString();
    return agents;
}

bool waitFor(const std::function<bool()> &condition, int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > milliseconds)
            return false;
        QThread::msleep(5);
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 20;
    const qint64 bytes = (argc > 2 ? std::atoll(argv[2]) : 50) * 1000 * 1000;
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 3;

    RunnerProcess runner;
    if (!runner.start())
        return 2;
    const QString project = runner
                                .call("POST", QStringLiteral("api/projects"), {{QStringLiteral("path"), runner.home()}})
                                .value(QLatin1String("id"))
                                .toString();
    constexpr double mib = 1024.0 * 1024.0;
    double bareTotal = 0;
    double agentsTotal = 0;
    for (int round = 1; round <= rounds; ++round) {
        const double bare = bareReaders(count, bytes);
        const double bareLoad = loadAverage();

        const QString go = runner.home() + QStringLiteral("/go-%1").arg(round);
        const QStringList agents = addWaitingAgents(runner, project, count, go, bytes);
        if (agents.contains(QString())) {
            std::fprintf(stderr, "could not add the agents\n");
            return 2;
        }
        CountingWatchers watchers(runner.port(), runner.token(), agents);
        // The handshake's answer, a size frame and an empty replay.
        if (!waitFor([&] { return watchers.allReached(100); }, 20000)) {
            std::fprintf(stderr, "the watchers did not attach: %s\n", qPrintable(watchers.counts()));
            return 2;
        }
        watchers.reset();
        const double cpuBefore = runner.cpuSeconds();
        QElapsedTimer clock;
        clock.start();
        QFile(go).open(QIODevice::WriteOnly);
        if (!waitFor([&] { return watchers.allReached(bytes); }, 300000)) {
            std::fprintf(stderr, "round %d stuck (a watcher dropped?): %s\n", round, qPrintable(watchers.counts()));
            return 2;
        }
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        const double streamed = count * double(bytes) / seconds;
        const double cpu = runner.cpuSeconds() - cpuBefore;
        std::printf("round %d: bare readers %.1f MiB/s (load %.1f), agents %.1f MiB/s (load %.1f), runner %.0f %% of "
                    "a core\n",
                    round, bare / mib, bareLoad, streamed / mib, loadAverage(), 100 * cpu / seconds);
        std::fflush(stdout);
        bareTotal += bare;
        agentsTotal += streamed;
        for (const QString &agent : agents)
            runner.call("DELETE", QStringLiteral("api/agents/") + agent);
    }
    const double ratio = agentsTotal / bareTotal;
    std::printf("%d agents x %lld MB: agents %.1f MiB/s against bare readers %.1f MiB/s; ratio %.2f (at least 0.5)\n",
                count, bytes / 1000 / 1000, agentsTotal / rounds / mib, bareTotal / rounds / mib, ratio);
    return ratio >= 0.5 ? 0 : 1;
}
