// Terminal throughput and painting: output through the view's parser and screen (painting is
// coalesced to the display rate, so feeding never paints), and one full paint of a 200×60 grid.
// Figures are in bytes per second as Google Benchmark prints them (M = 2^20).
#include "AgentStyleOutput.h"
#include "SmokeRuns.h"
#include "term/TermView.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <vterm.h>

using corvane::platform::TermView;

namespace {

constexpr qsizetype kTotal = 64 << 20;
constexpr qsizetype kChunk = 64 << 10; // what one socket message typically carries

QByteArray plainLines()
{
    QByteArray out;
    for (int i = 0; out.size() < (4 << 20); ++i)
        out += "build step " + QByteArray::number(i) + ": compiling src/module/file_" + QByteArray::number(i % 997)
            + ".cpp with -O2 -Wall -Wextra\r\n";
    return out;
}

// Agent-style output for a 200-column screen, about 4 MiB of it.
QByteArray mixedOutput()
{
    const std::string out = corvane::bench::agentStyleOutput(40000, 200);
    return QByteArray(out.data(), qsizetype(out.size()));
}

void feed(benchmark::State &state, const QByteArray &sample)
{
    TermView view;
    view.resizeGrid(200, 60);
    for (auto _ : state) {
        qsizetype fed = 0;
        while (fed < kTotal) {
            for (qsizetype at = 0; at < sample.size() && fed < kTotal; at += kChunk) {
                const auto chunk = QByteArrayView(sample).sliced(at, std::min(kChunk, sample.size() - at));
                // Parsed at once, as the view's clock would over the next frames.
                view.feed(chunk);
                view.flush();
                fed += chunk.size();
            }
        }
    }
    state.SetBytesProcessed(state.iterations() * kTotal);
}

void BM_FeedPlainLines(benchmark::State &state)
{
    feed(state, plainLines());
}

// The same output through libvterm's state layer alone, with callbacks that do nothing: the
// ceiling the view's own work is measured against.
void BM_FeedPlainLinesLibvtermAlone(benchmark::State &state)
{
    const QByteArray sample = plainLines();
    VTerm *vt = vterm_new(60, 200);
    vterm_set_utf8(vt, 1);
    VTermState *vtState = vterm_obtain_state(vt);
    static VTermStateCallbacks callbacks{};
    callbacks.putglyph = [](VTermGlyphInfo *, VTermPos, void *) { return 1; };
    callbacks.movecursor = [](VTermPos, VTermPos, int, void *) { return 1; };
    callbacks.scrollrect = [](VTermRect, int, int, void *) { return 1; };
    callbacks.erase = [](VTermRect, int, void *) { return 1; };
    vterm_state_set_callbacks(vtState, &callbacks, nullptr);
    vterm_state_reset(vtState, 1);
    for (auto _ : state) {
        qsizetype fed = 0;
        while (fed < kTotal)
            for (qsizetype at = 0; at < sample.size() && fed < kTotal; at += kChunk) {
                const qsizetype length = std::min(kChunk, sample.size() - at);
                vterm_input_write(vt, sample.constData() + at, size_t(length));
                fed += length;
            }
    }
    vterm_free(vt);
    state.SetBytesProcessed(state.iterations() * kTotal);
}

void BM_FeedMixed(benchmark::State &state)
{
    feed(state, mixedOutput());
}

void BM_PaintFullScreen(benchmark::State &state)
{
    TermView view;
    view.resizeGrid(200, 60);
    view.feed(mixedOutput().left(1 << 20));
    QByteArray fill;
    for (int row = 1; row <= 60; ++row)
        fill += "\x1b[" + QByteArray::number(row) + ";1H\x1b[3" + QByteArray::number(row % 8) + "m"
            + QByteArray(200, char('A' + row % 26)).replace(row % 50, 10, " -- ñ ✓ --");
    view.feed(fill);
    view.flush();
    const QSize cell = view.cellSize();
    QImage image(200 * cell.width(), 60 * cell.height(), QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&image);
        view.paintGrid(painter);
    }
}

// What opening a card costs before any output: a view made, given its font and grid.
void BM_CreateView(benchmark::State &state)
{
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPixelSize(10);
    for (auto _ : state) {
        TermView view;
        view.setTerminalFont(font);
        view.resizeGrid(100, 30);
        benchmark::DoNotOptimize(view.cellSize());
    }
}

} // namespace

BENCHMARK(BM_CreateView)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FeedPlainLines)->Unit(benchmark::kMillisecond)->Iterations(corvane::bench::fixedIterations(3));
BENCHMARK(BM_FeedPlainLinesLibvtermAlone)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(corvane::bench::fixedIterations(3));
BENCHMARK(BM_FeedMixed)->Unit(benchmark::kMillisecond)->Iterations(corvane::bench::fixedIterations(3));
BENCHMARK(BM_PaintFullScreen)->Unit(benchmark::kMillisecond);
