// corvane-runner as agents accumulate: starts the runner program on a fresh home and creates
// `count` agents through its API one after another (each running `cat`, which costs the
// machine nothing while it waits, where a thousand login shells starting would swamp it), with the application's event
// channel open, timing each request from sending it to reading the answer.
//   agent_creation_probe [count=1000]
// Prints the time of the 20th creation and of the last (each the median of the twenty around
// it, as a loaded machine makes single ones jump) and their ratio; exits 1 when the last
// takes more than 1.5 times the 20th.

#include "RunnerProcess.h"
#include "StreamReader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using corvane::runner::bench::loadAverage;
using corvane::runner::bench::RunnerProcess;
using corvane::runner::bench::StreamReader;

namespace {

// The median of the twenty times around the `nth` creation (counted from 1), or the last twenty.
double medianAround(const std::vector<double> &times, int nth)
{
    const qsizetype end = std::min<qsizetype>(nth + 10, qsizetype(times.size()));
    std::vector<double> window(times.begin() + std::max<qsizetype>(0, end - 20), times.begin() + end);
    std::nth_element(window.begin(), window.begin() + window.size() / 2, window.end());
    return window[window.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int count = std::max(20, argc > 1 ? std::atoi(argv[1]) : 1000);

    RunnerProcess runner;
    if (!runner.start())
        return 2;
    // The application's event channel, read on a thread of its own as the application is a
    // process of its own: decoding a thousand agents' snapshots is the client's work, not
    // the runner's, and must not delay the next request.
    QThread eventsThread;
    eventsThread.start();
    QObject onEventsThread;
    onEventsThread.moveToThread(&eventsThread);
    qint64 received = 0;
    std::unique_ptr<StreamReader> events;
    QMetaObject::invokeMethod(
        &onEventsThread,
        [&] { events = std::make_unique<StreamReader>(runner, QStringLiteral("ws/events"), &received); },
        Qt::BlockingQueuedConnection);
    const auto stopReadingEvents = qScopeGuard([&] {
        QMetaObject::invokeMethod(
            &onEventsThread, [&] { events.reset(); }, Qt::BlockingQueuedConnection);
        eventsThread.quit();
        eventsThread.wait();
    });
    const QString project = runner
                                .call("POST", QStringLiteral("api/projects"), {{QStringLiteral("path"), runner.home()}})
                                .value(QLatin1String("id"))
                                .toString();
    std::vector<double> times;
    for (int i = 1; i <= count; ++i) {
        QElapsedTimer clock;
        clock.start();
        const QJsonObject created = runner.call("POST", QStringLiteral("api/agents"),
                                                {{QStringLiteral("kind"), QStringLiteral("cli")},
                                                 {QStringLiteral("cli"), QStringLiteral("custom")},
                                                 {QStringLiteral("command"), QStringLiteral("cat")},
                                                 {QStringLiteral("project_id"), project},
                                                 {QStringLiteral("x"), 800 * (i % 40)},
                                                 {QStringLiteral("y"), 500 * (i / 40)}});
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
        if (!created.contains(QLatin1String("id"))) {
            std::fprintf(stderr, "creating agent %d failed\n", i);
            return 2;
        }
        if (i % 100 == 0) {
            std::printf("%5d agents: %.2f ms a creation, %.1f MiB resident; load %.1f\n", i, medianAround(times, i),
                        runner.residentMiB(), loadAverage());
            std::fflush(stdout);
        }
    }
    const double early = medianAround(times, 20);
    const double late = medianAround(times, count);
    std::printf("creation of agent 20: %.2f ms, of agent %d: %.2f ms; ratio %.2f (limit 1.5); load %.1f\n", early,
                count, late, late / early, loadAverage());
    return late <= 1.5 * early ? 0 : 1;
}
