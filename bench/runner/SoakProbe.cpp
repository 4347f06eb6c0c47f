// corvane-runner through a long working day: starts the runner program on a fresh home with
// busy command-line agents, watches it as the application does (the event channel and every
// agent's terminal, all read; the terminals reconnect every few minutes, as cards do), moves
// a card every 2 s, renames cards to new names at the rate given, and samples the runner's
// resident memory every 10 s.
//   soak_probe [minutes=60] [agents=20] [minutes-between-reconnections=5] [renames-a-second=0]
// Prints a line a minute, then the memory at each quarter, the slope of the last half and,
// with renames, the memory the runner kept for each rename over the last half: a shortened
// soak at a high rate stands for a long one at the rate of a working day.

#include "RunnerProcess.h"
#include "StreamReader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <vector>

using corvane::runner::bench::loadAverage;
using corvane::runner::bench::RunnerProcess;
using corvane::runner::bench::StreamReader;

namespace {

// Steady output in bursts, with colours and a redrawn progress line, and a quiet spell of
// 4 s every so often, so the agent turns from working to ready and back.
const QString busyAgent = QStringLiteral(
    R"(sh -c 'n=0; while :; do n=$((n+1)); i=0; while [ $i -lt 40 ]; do i=$((i+1)); )"
    R"(printf "\033[32m*\033[0m paso %d.%d: compilando el modulo %d de la tarea\n" $n $i $i; )"
    R"(printf "\r\033[K\033[2m[%d/40] %s\033[0m" $i "................................"; done; )"
    R"(echo; sleep 0.25; if [ $((n % 60)) -eq 0 ]; then sleep 4; fi; done')");

// Least-squares slope of (minute, MiB) samples, in MiB a minute.
double slope(const std::vector<std::pair<double, double>> &samples)
{
    const double n = double(samples.size());
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (const auto &[x, y] : samples) {
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
    }
    const double d = n * sxx - sx * sx;
    return d == 0 ? 0 : (n * sxy - sx * sy) / d;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int minutes = argc > 1 ? std::atoi(argv[1]) : 60;
    const int agentCount = argc > 2 ? std::atoi(argv[2]) : 20;
    const double reconnectMinutes = argc > 3 ? std::atof(argv[3]) : 5;
    const double renamesASecond = argc > 4 ? std::atof(argv[4]) : 0;

    RunnerProcess runner;
    if (!runner.start())
        return 2;
    QStringList agents;
    for (int i = 0; i < agentCount; ++i)
        agents << runner.addAgent(busyAgent);
    if (agents.contains(QString())) {
        std::fprintf(stderr, "could not add the agents\n");
        return 2;
    }

    qint64 received = 0;
    StreamReader events(runner, QStringLiteral("ws/events"), &received);
    std::vector<std::unique_ptr<StreamReader>> terminals;
    const auto watchTerminals = [&] {
        terminals.clear();
        for (const QString &agent : agents)
            terminals.push_back(std::make_unique<StreamReader>(runner, QStringLiteral("ws/term/") + agent, &received));
    };
    watchTerminals();

    QTimer reconnect;
    QObject::connect(&reconnect, &QTimer::timeout, watchTerminals);
    reconnect.start(int(reconnectMinutes * 60 * 1000));
    QTimer moveCard;
    QObject::connect(&moveCard, &QTimer::timeout, [&] {
        const QString agent = agents[int(QRandomGenerator::global()->bounded(agents.size()))];
        runner.call("PATCH", QStringLiteral("api/agents/") + agent,
                    {{QStringLiteral("x"), QRandomGenerator::global()->bounded(4000)},
                     {QStringLiteral("y"), QRandomGenerator::global()->bounded(3000)}});
    });
    moveCard.start(2000);
    qint64 renames = 0;
    QTimer rename;
    QObject::connect(&rename, &QTimer::timeout, [&] {
        const QString agent = agents[int(renames % agents.size())];
        runner.call("PATCH", QStringLiteral("api/agents/") + agent,
                    {{QStringLiteral("name"), QStringLiteral("tarjeta renombrada por %1.ª vez").arg(++renames)}});
    });
    if (renamesASecond > 0)
        rename.start(int(1000 / renamesASecond));

    std::vector<std::pair<double, double>> samples; // minutes, MiB
    std::vector<qint64> renamesAt; // renames done by each sample
    QElapsedTimer clock;
    clock.start();
    std::printf("runner at start: %.1f MiB with %d agents\n", runner.residentMiB(), agentCount);
    std::printf("  min      MiB   output MiB  load\n");
    QTimer sample;
    QObject::connect(&sample, &QTimer::timeout, [&] {
        const double minute = double(clock.elapsed()) / 60000.0;
        samples.emplace_back(minute, runner.residentMiB());
        renamesAt.push_back(renames);
        if (samples.size() % 6 == 0) {
            std::printf("%5.1f  %7.1f  %10.1f  %4.1f\n", minute, samples.back().second,
                        double(received) / (1024.0 * 1024.0), loadAverage());
            std::fflush(stdout);
        }
        if (minute >= minutes)
            QCoreApplication::quit();
    });
    sample.start(10000);
    app.exec();

    const auto at = [&](double minute) {
        for (const auto &[x, y] : samples)
            if (x >= minute)
                return y;
        return samples.back().second;
    };
    std::printf("RSS at minutes 1, %d, %d, %d, %d: %.1f  %.1f  %.1f  %.1f  %.1f MiB\n", minutes / 4, minutes / 2,
                3 * minutes / 4, minutes, at(1), at(minutes / 4.0), at(minutes / 2.0), at(3 * minutes / 4.0),
                samples.back().second);
    const std::vector<std::pair<double, double>> lastHalf(samples.begin() + long(samples.size() / 2), samples.end());
    const std::vector<std::pair<double, double>> firstHalf(samples.begin(), samples.begin() + long(samples.size() / 2));
    std::printf("slope: first half %.3f MiB/min, last half %.3f MiB/min; %.0f MiB of output read\n", slope(firstHalf),
                slope(lastHalf), double(received) / (1024.0 * 1024.0));
    if (renames > 0) {
        const std::size_t half = samples.size() / 2;
        const double renamesInLastHalf = double(renamesAt.back() - renamesAt[half]);
        const double minutesInLastHalf = samples.back().first - samples[half].first;
        std::printf("%lld renames to new names; over the last half, %.0f renames, %.1f bytes kept a rename "
                    "(from the slope)\n",
                    qlonglong(renames), renamesInLastHalf,
                    renamesInLastHalf > 0 ? slope(lastHalf) * minutesInLastHalf * 1024.0 * 1024.0 / renamesInLastHalf
                                          : 0.0);
    }
    return 0;
}
