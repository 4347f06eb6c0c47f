// What painting a live terminal's new rows costs: agent-style output fed a line at a time into a
// 100×30 screen in the cards' font, and after each line its row and the cursor's painted, as a
// view does at every display frame.
#include "AgentStyleOutput.h"
#include "term/TermEngine.h"
#include "term/TermPainter.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <string_view>
#include <vector>

using namespace corvane::platform;

namespace {

constexpr int kCols = 100;
constexpr int kRows = 30;

std::vector<std::string> agentLines()
{
    const std::string all = corvane::bench::agentStyleOutput(20000, kCols);
    std::vector<std::string> lines;
    for (size_t from = 0; from < all.size();) {
        const size_t end = all.find("\r\n", from);
        const size_t to = end == std::string::npos ? all.size() : end + 2;
        lines.emplace_back(all, from, to - from);
        from = to;
    }
    return lines;
}

void BM_PaintNewRows(benchmark::State &state)
{
    static const std::vector<std::string> lines = agentLines();
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPixelSize(10);
    TermPainter painter;
    painter.setFont(font);
    const TermPalette palette = TermPalette::make({}, {}, {}, {});
    TermEngine engine(kRows, kCols);
    QImage image(kCols * painter.cellSize().width(), kRows * painter.cellSize().height(),
                 QImage::Format_ARGB32_Premultiplied);
    size_t next = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string &line = lines[next++ % lines.size()];
        engine.feed(line.data(), qsizetype(line.size()));
        const TermScreen &screen = engine.screen();
        const int row = screen.cursor().row;
        TermPainter::Frame frame;
        frame.firstLine = screen.firstLine() + screen.buffer().scrollbackLines();
        frame.cursor = TermPainter::CursorMark{row, screen.cursor().col};
        frame.spans.assign(kRows, {0, 0});
        frame.spans[size_t(row)] = {0, kCols};
        if (row > 0)
            frame.spans[size_t(row - 1)] = {0, kCols};
        state.ResumeTiming();
        QPainter p(&image);
        painter.paint(p, screen, palette, frame);
    }
}

} // namespace

// A fixed count, so that every run paints the same lines.
BENCHMARK(BM_PaintNewRows)->Unit(benchmark::kMicrosecond)->Iterations(60000);
