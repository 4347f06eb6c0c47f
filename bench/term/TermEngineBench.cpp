// The terminal engine without a view: what scroll-back costs in memory, and how long the
// slowest inputs fuzzing found take to feed.
#include "AgentStyleOutput.h"
#include "TermEngineRecords.h"

#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>

using corvane::platform::TermEngine;

namespace {

// 5,000 lines of 100-column agent-style output, all of it kept: the memory one terminal holds.
void BM_ScrollbackMemory(benchmark::State &state)
{
    const std::string output = corvane::bench::agentStyleOutput(5000 + 30, 100);
    size_t held = 0;
    for (auto _ : state) {
        const size_t before = mallinfo2().uordblks;
        auto engine = std::make_unique<TermEngine>(30, 100);
        engine->feed(output.data(), qsizetype(output.size()));
        held = mallinfo2().uordblks - before;
        benchmark::DoNotOptimize(engine->screen().buffer().scrollbackLines());
    }
    state.counters["bytes_per_terminal"] = double(held);
}

QList<QByteArray> corpus()
{
    QList<QByteArray> inputs;
    const QDir dir(QStringLiteral(CORVANE_TERM_CORPUS));
    for (const QString &name : dir.entryList(QDir::Files)) {
        QFile file(dir.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            inputs << file.readAll();
    }
    return inputs;
}

double secondsToFeed(const QByteArray &input)
{
    const auto start = std::chrono::steady_clock::now();
    TermEngine engine(24, 80);
    corvane::fuzz::feedRecords(engine, reinterpret_cast<const uint8_t *>(input.constData()), size_t(input.size()));
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The five inputs kept from fuzzing that take longest to feed, fed one after another.
void BM_FeedWorstFuzzInputs(benchmark::State &state)
{
    QList<QByteArray> inputs = corpus();
    std::vector<std::pair<double, qsizetype>> timed;
    for (qsizetype i = 0; i < inputs.size(); ++i)
        timed.emplace_back(secondsToFeed(inputs[i]), i);
    std::sort(timed.rbegin(), timed.rend());
    timed.resize(std::min<size_t>(timed.size(), 5));
    double slowest = 0;
    for (auto _ : state) {
        for (const auto &[seconds, index] : timed)
            slowest = std::max(slowest, secondsToFeed(inputs[index]));
    }
    state.counters["inputs"] = double(inputs.size());
    state.counters["slowest_ms"] = slowest * 1000;
}

} // namespace

BENCHMARK(BM_ScrollbackMemory)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FeedWorstFuzzInputs)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
