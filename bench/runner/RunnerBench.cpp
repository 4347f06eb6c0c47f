// Streaming a shell agent's output to one terminal watcher, and building the
// snapshot of a runner with 1,000 agents.

#include "BenchRunners.h"
#include "SmokeRuns.h"
#include "runner/AgentRegistry.h"
#include "runner/ProjectRegistry.h"
#include "runner/Runner.h"
#include "runner/Server.h"

#include <benchmark/benchmark.h>

#include <atomic>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QThread>
#include <QWebSocket>

using namespace corvane::runner;
using namespace corvane::runner::bench;

namespace {

// The argument chooses the terminal's output mode: 0 leaves the line discipline's
// output processing on (as a shell has it), 1 turns it off as full-screen programs do.
void BM_StreamShellOutput(benchmark::State &state)
{
    const bool raw = state.range(0) == 1;
    const qint64 total = corvane::bench::smokeSized(64LL * 1024 * 1024);
    QTemporaryDir dir;
    Runner runner(quietOptions(dir.path()));
    Server server(runner, Token("bench-token"));
    const quint16 port = server.listenLocal(0);
    const QString project = runner.projects().add({dir.path()}).constFirst();
    const QString agent = startShell(runner, project);

    // The watcher lives on a thread of its own, as a real client is a process of its own.
    QThread clientThread;
    clientThread.start();
    std::atomic<qint64> received = 0;
    std::atomic<qint64> frames = 0;
    std::atomic<bool> connected = false;
    auto *watcher = new QWebSocket;
    watcher->moveToThread(&clientThread);
    QObject::connect(watcher, &QWebSocket::binaryMessageReceived, [&](const QByteArray &chunk) {
        received += chunk.size();
        ++frames;
    });
    QObject::connect(watcher, &QWebSocket::connected, [&] { connected = true; });
    QNetworkRequest request(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws/term/%2").arg(port).arg(agent)));
    request.setRawHeader("Authorization", "Bearer bench-token");
    QMetaObject::invokeMethod(watcher, [watcher, request] { watcher->open(request); });
    while (!connected)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    // Let the shell settle so that its prompt is not counted.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 500)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);

    for (auto _ : state) {
        received = 0;
        runner.agents().order(agent,
                              raw ? QStringLiteral("stty -opost; head -c %1 /dev/zero; stty opost").arg(total)
                                  : QStringLiteral("head -c %1 /dev/zero").arg(total));
        while (received < total)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }
    state.SetBytesProcessed(state.iterations() * total);
    state.counters["frames"] = double(frames);
    QMetaObject::invokeMethod(watcher, &QObject::deleteLater);
    clientThread.quit();
    clientThread.wait();
}
BENCHMARK(BM_StreamShellOutput)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(corvane::bench::fixedIterations(5));

void BM_Snapshot1000Agents(benchmark::State &state)
{
    QTemporaryDir dir;
    saveState(dir.path(), stateWith1000Agents(dir.path()));

    Runner runner(quietOptions(dir.path()));
    qint64 bytes = 0;
    for (auto _ : state) {
        const QByteArray snapshot = runner.snapshotJson();
        bytes = snapshot.size();
        benchmark::DoNotOptimize(snapshot.constData());
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_Snapshot1000Agents)->Unit(benchmark::kMillisecond);

} // namespace
