// The terminal engine without a view: what scroll-back costs in memory and in time, and how
// long the slowest inputs fuzzing found take to feed.
#include "AgentStyleOutput.h"
#include "TermEngineRecords.h"
#include "platform/TermPackedRow.h"
#include "platform/TermScreen.h"

#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>

using corvane::platform::TermEngine;
using corvane::platform::TermPackedArena;
using corvane::platform::TermPackedRow;
using corvane::platform::TermRow;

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

// Packing the rows of 200-column agent-style output as they scroll off, without the parsing
// around it: the part of feeding that the scroll-back costs. The rows fit in the second-level
// cache, as a screen's rows do when they scroll off.
void BM_PackRows(benchmark::State &state)
{
    constexpr int kLines = 500;
    TermEngine engine(60, 200);
    const std::string output = corvane::bench::agentStyleOutput(kLines + 60, 200);
    engine.feed(output.data(), qsizetype(output.size()));
    const auto &buffer = engine.screen().buffer();
    std::vector<TermRow> rows;
    for (int line = 0; line < buffer.scrollbackLines(); ++line)
        rows.push_back(buffer.line(line));
    TermPackedRow::Scratch scratch;
    std::vector<TermPackedRow> packed(rows.size());
    TermPackedArena arena;
    for (auto _ : state) {
        for (size_t i = 0; i < rows.size(); ++i) {
            packed[i].release(arena);
            packed[i] = TermPackedRow::pack(rows[i], scratch, arena);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations() * rows.size()));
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
BENCHMARK(BM_PackRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FeedWorstFuzzInputs)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
