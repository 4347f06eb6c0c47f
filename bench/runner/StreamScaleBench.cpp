// Many agents streaming at once against as many bare pseudo-terminal readers, in
// the same run so that both see the same machine; and the runner's memory after a
// burst of output from agents that are then removed.

#include "BareReaders.h"
#include "BenchRunners.h"
#include "CountingWatchers.h"
#include "SmokeRuns.h"
#include "runner/AgentRegistry.h"
#include "runner/ProjectRegistry.h"
#include "runner/Runner.h"
#include "runner/Server.h"
#include "runner/Terminal.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <ctime>

using namespace corvane::runner;
using namespace corvane::runner::bench;

namespace {

const qint64 perStream = corvane::bench::smokeSized(32LL * 1024 * 1024);

qint64 threadCpuNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

void spin(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Outside exec() nothing else deletes what deleteLater() left.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// One turn of the event loop that sleeps until something happens, as the runner's
// own loop does: processEvents with a time limit never waits but polls every
// descriptor again and again, which took a core from the terminals and counted as
// the runner's own work. A tick wakes it to look at the watchers' counts, which no
// event announces.
void waitForEvents()
{
    static QTimer *tick = [] {
        auto *timer = new QTimer(QCoreApplication::instance());
        timer->start(5);
        return timer;
    }();
    Q_UNUSED(tick);
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

// A line of /proc/self/status in MiB: "VmRSS" for all resident memory, "RssAnon"
// for the part that is not mapped from files (code pages touched for the first
// time count in VmRSS too).
double statusMiB(QByteArrayView key = "VmRSS")
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(key) && line.at(key.size()) == ':')
            return line.mid(key.size() + 1).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// A runner with `count` shell agents, each watched once.
struct StreamingRunner {
    explicit StreamingRunner(int count) : runner(quietOptions(dir.path())), server(runner, Token("bench-token"))
    {
        const quint16 port = server.listenLocal(0);
        const QString project = runner.projects().add({dir.path()}).constFirst();
        for (int i = 0; i < count; ++i)
            agents << startShell(runner, project);
        for (const QString &agent : std::as_const(agents))
            QObject::connect(runner.terminal(agent), &Terminal::output, [this] { ++chunks; });
        watchers = std::make_unique<CountingWatchers>(port, "bench-token", agents);
        // Let the shells settle so that their prompts are not counted.
        spin(700);
    }

    // Every agent writes `bytes`; returns the bytes per second delivered to the watchers.
    double stream(qint64 bytes)
    {
        watchers->reset();
        chunks = 0;
        const qint64 cpuStart = threadCpuNanoseconds();
        QElapsedTimer clock;
        clock.start();
        for (const QString &agent : std::as_const(agents))
            runner.agents().order(agent, QString::fromLatin1(writeZeros(bytes)));
        while (!watchers->allReached(bytes)) {
            waitForEvents();
            if (clock.elapsed() > 60000) {
                qWarning("stuck: %s", qPrintable(watchers->counts()));
                return 0;
            }
        }
        const double seconds = clock.nsecsElapsed() / 1e9;
        eventLoopCpuNs += threadCpuNanoseconds() - cpuStart;
        streamedBytes += agents.size() * double(bytes);
        return agents.size() * double(bytes) / seconds;
    }

    QTemporaryDir dir;
    Runner runner;
    Server server;
    QStringList agents;
    std::unique_ptr<CountingWatchers> watchers;
    qint64 chunks = 0; // pieces of output the terminals handed to the event loop
    // The event loop's thread: what the runner spends beyond reading the terminals, which bare
    // readers spend too. Less noisy than the ratio on a loaded machine.
    qint64 eventLoopCpuNs = 0;
    double streamedBytes = 0;
};

// 20 agents write 8 MiB each (a 64th of it in a smoke) and are removed: the memory they took comes back.
void BM_BurstMemory(benchmark::State &state)
{
    constexpr int count = 20;
    const qint64 burst = corvane::bench::smokeSized(8LL * 1024 * 1024);
    double before = 0;
    double peak = 0;
    double after = 0;
    double anonBefore = 0;
    double anonAfter = 0;
    for (auto _ : state) {
        QTemporaryDir dir;
        Runner runner(quietOptions(dir.path()));
        Server server(runner, Token("bench-token"));
        const quint16 port = server.listenLocal(0);
        const QString project = runner.projects().add({dir.path()}).constFirst();
        spin(200);
        before = statusMiB();
        anonBefore = statusMiB("RssAnon");
        QStringList agents;
        for (int i = 0; i < count; ++i)
            agents << startShell(runner, project);
        {
            CountingWatchers watchers(port, "bench-token", agents);
            spin(700);
            watchers.reset();
            for (const QString &agent : std::as_const(agents))
                runner.agents().order(agent, QString::fromLatin1(writeZeros(burst)));
            while (!watchers.allReached(burst))
                waitForEvents();
            peak = statusMiB();
            for (const QString &agent : std::as_const(agents))
                runner.agents().remove(agent);
            spin(1500);
        }
        spin(500);
        after = statusMiB();
        anonAfter = statusMiB("RssAnon");
    }
    state.counters["rss_before_MiB"] = before;
    state.counters["rss_peak_MiB"] = peak;
    state.counters["rss_after_MiB"] = after;
    state.counters["rss_kept_MiB"] = after - before;
    state.counters["anon_kept_MiB"] = anonAfter - anonBefore;
}
BENCHMARK(BM_BurstMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_AgentsAgainstBareReaders(benchmark::State &state)
{
    const int count = int(state.range(0));
    StreamingRunner streaming(count);
    double bare = 0;
    double streamed = 0;
    int stuck = 0;
    for (auto _ : state) {
        const double bareRate = bareReaders(count, perStream);
        const double rate = streaming.stream(perStream);
        // On a loaded machine the counting thread can fall so far behind that the runner
        // drops a watcher and brings it back with a replay, as it does for any slow client:
        // that watcher never counts all the bytes. Such a run says nothing of the rate.
        if (rate == 0) {
            ++stuck;
            continue;
        }
        bare += bareRate;
        streamed += rate;
    }
    const double runs = double(state.iterations() - stuck);
    state.counters["bare_MiBps"] = bare / runs / (1024 * 1024);
    state.counters["streamed_MiBps"] = streamed / runs / (1024 * 1024);
    state.counters["ratio"] = streamed / bare;
    state.counters["stuck_runs"] = stuck;
    state.counters["chunk_KiB"] = double(perStream) * count / double(streaming.chunks) / 1024;
    state.counters["loop_cpu_us_per_MiB"] = streaming.eventLoopCpuNs / 1e3 / (streaming.streamedBytes / (1024 * 1024));
}
BENCHMARK(BM_AgentsAgainstBareReaders)
    ->Arg(1)
    ->Arg(20)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(corvane::bench::fixedIterations(3));

} // namespace
