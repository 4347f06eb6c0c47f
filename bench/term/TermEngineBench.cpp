// The terminal engine without a view: what scroll-back costs in memory and in time, what one
// line costs when many terminals take turns, how many lines still take libvterm's way, and how
// long the slowest inputs fuzzing found take to feed.
#include "AgentStyleOutput.h"
#include "SmokeRuns.h"
#include "TermEngineRecords.h"
#include "term/TermPackedRow.h"
#include "term/TermScreen.h"

#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>

#include <dlfcn.h>
#include <malloc.h>
#include <vterm.h>

#include <algorithm>
#include <chrono>

using corvane::platform::TermEngine;
using corvane::platform::TermPackedArena;
using corvane::platform::TermPackedRow;
using corvane::platform::TermRow;

namespace {
int64_t g_vtermWrites = 0;
}

// Stands in for libvterm's entry point, which the engine's calls reach before the library's:
// every write into libvterm is counted, then passed on.
extern "C" size_t vterm_input_write(VTerm *vt, const char *bytes, size_t len)
{
    using Write = size_t (*)(VTerm *, const char *, size_t);
    static const auto real = reinterpret_cast<Write>(dlsym(RTLD_NEXT, "vterm_input_write"));
    ++g_vtermWrites;
    return real(vt, bytes, len);
}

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

// Out of line, so that a profiler can count what feeding alone costs.
[[gnu::noinline]] void feedLine(TermEngine &engine, const std::string &line)
{
    engine.feed(line.data(), qsizetype(line.size()));
}

// Fifty 100×30 terminals each fed its own agent-style output one line per call, taking turns,
// as a board of busy cards is: the fixed cost of every call and what a line costs. With the
// argument 1 the caches are flushed before each line, as painting fifty views does between two
// lines of one terminal; only the feeding is timed.
void BM_FeedLinesInTurn(benchmark::State &state)
{
    constexpr int kEngines = 50;
    const bool cold = state.range(0) != 0;
    std::vector<std::unique_ptr<TermEngine>> engines;
    std::vector<std::vector<std::string>> lines(kEngines);
    int64_t changes = 0;
    for (int i = 0; i < kEngines; ++i) {
        engines.push_back(std::make_unique<TermEngine>(30, 100));
        engines.back()->changed = [&changes] { ++changes; };
        const std::string output = corvane::bench::agentStyleOutput(2000, 100, uint32_t(i + 1));
        for (size_t from = 0; from < output.size();) {
            const size_t end = std::min(output.find("\r\n", from), output.size() - 2) + 2;
            lines[size_t(i)].push_back(output.substr(from, end - from));
            from = end;
        }
        // Scroll-back full, as it is after a while of output.
        for (int k = 0; k < 3; ++k)
            engines.back()->feed(output.data(), qsizetype(output.size()));
    }
    // Larger than the second-level cache, which holds code as well as data.
    std::vector<uint64_t> flush(cold ? (8 << 20) / sizeof(uint64_t) : 0);
    size_t next = 0;
    int64_t bytes = 0;
    for (auto _ : state) {
        std::chrono::steady_clock::duration fed{};
        for (int i = 0; i < kEngines; ++i) {
            for (uint64_t &word : flush)
                word += 1;
            benchmark::ClobberMemory();
            const std::string &line = lines[size_t(i)][next % lines[size_t(i)].size()];
            const auto start = std::chrono::steady_clock::now();
            feedLine(*engines[size_t(i)], line);
            fed += std::chrono::steady_clock::now() - start;
            bytes += int64_t(line.size());
        }
        state.SetIterationTime(std::chrono::duration<double>(fed).count());
        ++next;
    }
    benchmark::DoNotOptimize(changes);
    state.SetItemsProcessed(state.iterations() * kEngines);
    state.SetBytesProcessed(bytes);
    state.counters["per_line"] = benchmark::Counter(double(state.iterations() * kEngines),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Agent-style output fed one line per call, as a live card gets it: the share of lines that
// reach libvterm at all (anything it must see, from a line's text to one escape in it).
void BM_LinesReachingLibvterm(benchmark::State &state)
{
    const std::string output = corvane::bench::agentStyleOutput(20000, 100);
    int64_t lines = 0;
    int64_t reaching = 0;
    for (auto _ : state) {
        TermEngine engine(30, 100);
        for (size_t from = 0; from < output.size();) {
            const size_t end = std::min(output.find("\r\n", from), output.size() - 2) + 2;
            const int64_t before = g_vtermWrites;
            engine.feed(output.data() + from, qsizetype(end - from));
            reaching += g_vtermWrites != before;
            ++lines;
            from = end;
        }
    }
    state.counters["reaching_libvterm"] = double(reaching) / double(lines);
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

BENCHMARK(BM_ScrollbackMemory)->Unit(benchmark::kMillisecond)->Iterations(corvane::bench::fixedIterations(3));
BENCHMARK(BM_PackRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FeedLinesInTurn)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LinesReachingLibvterm)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FeedWorstFuzzInputs)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
