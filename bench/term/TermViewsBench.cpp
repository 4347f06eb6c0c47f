// Fifty terminal views of 100×30 in one window, each fed agent-style output at 50 lines a second,
// the way a board of busy cards is. Prints what it costs the GUI thread:
// - CPU time of the GUI thread over the measured stretch, as a share of one core;
// - window updates that repaint something (each one flush of the backing store) against the
//   display frames that passed, and the shortest gap between two of them;
// - event-loop latency: how late a 1 ms timer fires (90th percentile and worst), measured in a
//   stretch of its own so that the probe's wake-ups do not count as the views' CPU.
// Then it opens fifty more views whose agents each hold a full 512 KiB replay, a few each frame
// as the board makes its cards, and prints the worst event-loop stall until all of them are drawn.
//
// Run under Xvfb with a screen that holds the whole window (it prints the size it needs):
//   xvfb-run -a -s "-screen 0 7200x2000x24" build-bench/bench/term_views_bench [seconds [font pixels [still.png]]]
// The views' font is 10 pixels high unless given; with a file name it saves what the display
// shows after the live stretch.
#include "AgentStyleOutput.h"
#include "HeadlessDefault.h"

#include "term/TermView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <limits>
#include <memory>
#include <vector>

using corvane::platform::TermClock;
using corvane::platform::TermView;

namespace {

constexpr int kViews = 50;
constexpr int kGridColumns = 10;
constexpr int kCols = 100;
constexpr int kRows = 30;
constexpr int kLinesPerSecond = 50;
constexpr qsizetype kReplayBytes = 512 << 10;
// Cards the board makes in one display frame.
constexpr int kViewsPerFrame = 6;

qint64 threadCpuNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Agent-style output cut into its lines, fed one at a time.
std::vector<QByteArray> linesOf(const std::string &output)
{
    std::vector<QByteArray> lines;
    size_t from = 0;
    while (from < output.size()) {
        size_t end = output.find("\r\n", from);
        end = end == std::string::npos ? output.size() : end + 2;
        lines.emplace_back(output.data() + from, qsizetype(end - from));
        from = end;
    }
    return lines;
}

// Counts the window's updates that repaint something: each repaints the dirty views and makes
// one flush. (Qt also sends update requests that find nothing to paint; those cost nothing.)
class UpdateCounter : public QObject {
public:
    std::vector<qint64> times;
    const QElapsedTimer *clock = nullptr;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::UpdateRequest)
            m_requested = clock ? clock->nsecsElapsed() : -1;
        if (event->type() == QEvent::Paint && watched != m_window && m_requested >= 0) {
            times.push_back(m_requested);
            m_requested = -1;
        }
        return false;
    }
    void watch(QWidget *window, const std::vector<TermView *> &views)
    {
        m_window = window;
        window->installEventFilter(this);
        for (TermView *view : views)
            view->installEventFilter(this);
    }

private:
    QObject *m_window = nullptr;
    qint64 m_requested = -1;
};

// How late a 1 ms timer fires, while it runs.
class LatencyProbe : public QObject {
public:
    LatencyProbe()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_lateness.push_back(std::max<qint64>(0, now - m_last - 1'000'000));
            m_last = now;
        });
    }
    void start()
    {
        m_lateness.clear();
        m_clock.start();
        m_last = 0;
        m_timer.start();
    }
    void stop() { m_timer.stop(); }
    double percentileMs(double p)
    {
        if (m_lateness.empty())
            return 0;
        std::vector<qint64> sorted = m_lateness;
        std::sort(sorted.begin(), sorted.end());
        return sorted[std::min(sorted.size() - 1, size_t(p * double(sorted.size())))] / 1e6;
    }
    double worstMs() const
    {
        return m_lateness.empty() ? 0 : *std::max_element(m_lateness.begin(), m_lateness.end()) / 1e6;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    std::vector<qint64> m_lateness;
};

struct Board {
    QWidget window;
    std::vector<TermView *> views;

    QFont font{QStringLiteral("DejaVu Sans Mono")};
    QSize viewSize;

    explicit Board(int fontPixels)
    {
        font.setPixelSize(fontPixels);
        // The window takes the size the views will need before there are any.
        TermView probe;
        probe.setTerminalFont(font);
        const QSize cell = probe.cellSize();
        viewSize = QSize(kCols * cell.width() + 2 * TermView::kPadding, kRows * cell.height() + 2 * TermView::kPadding);
        window.setFixedSize(kGridColumns * (viewSize.width() + 2), (kViews / kGridColumns) * (viewSize.height() + 2));
    }
    // Each view stands in its own place, as a board places its cards: a new one moves no other.
    TermView *addView()
    {
        const int i = int(views.size());
        auto *view = new TermView(&window);
        view->setTerminalFont(font);
        view->setGeometry(QRect(
            QPoint(i % kGridColumns * (viewSize.width() + 2), i / kGridColumns * (viewSize.height() + 2)), viewSize));
        view->show();
        views.push_back(view);
        return view;
    }
    void addViews()
    {
        while (int(views.size()) < kViews)
            addView();
    }
};

// Feeds every view its next line 50 times a second, the views spread over the period as
// independent streams are.
class Feeder : public QObject {
public:
    explicit Feeder(const std::vector<TermView *> &views) : m_views(views)
    {
        for (int i = 0; i < kViews; ++i)
            m_lines.push_back(linesOf(corvane::bench::agentStyleOutput(2000, kCols, uint32_t(i + 1))));
        m_next.assign(size_t(kViews), 0);
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(2);
        connect(&m_timer, &QTimer::timeout, this, &Feeder::feed);
    }
    void start()
    {
        m_clock.start();
        m_timer.start();
    }
    void stop() { m_timer.stop(); }
    qint64 bytes() const { return m_bytes; }

private:
    void feed()
    {
        const qint64 now = m_clock.elapsed();
        const qint64 period = 1000 / kLinesPerSecond;
        for (size_t i = 0; i < m_views.size(); ++i) {
            const qint64 offset = qint64(i) * period / kViews;
            while (offset + m_count[i] * period <= now) {
                const auto &lines = m_lines[i];
                const QByteArray &line = lines[m_next[i]];
                m_views[i]->feed(line);
                m_bytes += line.size();
                m_next[i] = (m_next[i] + 1) % lines.size();
                ++m_count[i];
            }
        }
    }

    std::vector<TermView *> m_views;
    std::vector<std::vector<QByteArray>> m_lines;
    std::vector<size_t> m_next;
    std::vector<qint64> m_count = std::vector<qint64>(size_t(kViews), 0);
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_bytes = 0;
};

void liveViews(int seconds, int fontPixels, const QString &still)
{
    Board board(fontPixels);
    board.addViews();
    board.window.show();
    const QSize size = board.window.size();
    std::printf("window %dx%d; each view %dx%d px\n", size.width(), size.height(), board.views[0]->width(),
                board.views[0]->height());
    runFor(500);

    Feeder feeder(board.views);
    UpdateCounter updates;
    updates.watch(&board.window, board.views);
    feeder.start();
    runFor(1000); // settle: every view scrolling

    QElapsedTimer wall;
    wall.start();
    updates.clock = &wall;
    const qint64 cpuStart = threadCpuNanoseconds();
    runFor(seconds * 1000);
    const qint64 cpu = threadCpuNanoseconds() - cpuStart;
    const qint64 elapsed = wall.nsecsElapsed();
    updates.clock = nullptr;

    // Display frames by the screen's own rate; the clock's interval is that rounded up to a
    // whole millisecond. Paints follow their frame's tick by a varying delay, so the shortest
    // gap between two updates may be a little under a frame.
    const qreal rate = board.window.screen()->refreshRate();
    const double frameNs = 1e9 / (rate >= 30 ? rate : 60);
    qint64 shortest = std::numeric_limits<qint64>::max();
    for (size_t i = 1; i < updates.times.size(); ++i)
        shortest = std::min(shortest, updates.times[i] - updates.times[i - 1]);
    std::printf("live: GUI-thread CPU %.1f %% of a core over %.1f s; fed %.1f KiB/s in all\n",
                100.0 * double(cpu) / double(elapsed), elapsed / 1e9, feeder.bytes() / 1024.0 / (elapsed / 1e9 + 1.5));
    std::printf("live: %zu window updates in %.0f display frames (%.2f per frame); shortest gap between two "
                "updates %.1f ms (a frame is %.1f ms)\n",
                updates.times.size(), double(elapsed) / frameNs,
                double(updates.times.size()) * frameNs / double(elapsed), shortest / 1e6, frameNs / 1e6);

    LatencyProbe probe;
    probe.start();
    runFor(std::max(2, seconds / 2) * 1000);
    probe.stop();
    std::printf("live: event-loop latency p50 %.2f ms, p90 %.2f ms, p99 %.2f ms, worst %.2f ms\n",
                probe.percentileMs(0.5), probe.percentileMs(0.9), probe.percentileMs(0.99), probe.worstMs());
    feeder.stop();
    if (!still.isEmpty()) {
        // What the display shows, not a fresh paint: moved drawings included.
        runFor(200);
        board.window.screen()->grabWindow(board.window.winId()).save(still);
    }
}

void openingViews(int fontPixels)
{
    // Replays as the runner keeps them: the last 512 KiB of each agent's output.
    std::vector<QByteArray> replays;
    for (int i = 0; i < kViews; ++i) {
        const std::string output = corvane::bench::agentStyleOutput(12000, kCols, uint32_t(100 + i));
        replays.push_back(QByteArray::fromStdString(output).right(kReplayBytes));
    }

    // The board's window is already up when its cards open.
    Board board(fontPixels);
    board.window.show();
    runFor(500);
    LatencyProbe probe;
    probe.start();
    runFor(200);
    QElapsedTimer wall;
    wall.start();
    // The board makes a few cards each display frame; each card's connection then gives its
    // view the runner's grid, the replay, and the view's own grid.
    QTimer opener;
    opener.setInterval(TermClock::shared().frameInterval());
    QObject::connect(&opener, &QTimer::timeout, [&] {
        for (int k = 0; k < kViewsPerFrame && int(board.views.size()) < kViews; ++k) {
            const size_t i = board.views.size();
            TermView *view = board.addView();
            view->resizeGrid(kCols, kRows);
            view->feedReplay(replays[i]);
            view->fitToFrame();
        }
        if (int(board.views.size()) == kViews)
            opener.stop();
    });
    opener.start();
    while (opener.isActive()
           || std::any_of(board.views.begin(), board.views.end(), [](TermView *v) { return v->hasWaitingOutput(); }))
        runFor(5);
    const qint64 drawn = wall.elapsed();
    runFor(300);
    probe.stop();
    std::printf("opening %d views with %lld KiB replays: all parsed after %lld ms; event-loop latency "
                "p90 %.2f ms, worst %.2f ms\n",
                kViews, kReplayBytes / 1024, drawn, probe.percentileMs(0.9), probe.worstMs());
}

} // namespace

int main(int argc, char **argv)
{
    corvane::bench::paintOffscreenWithoutDisplay();
    QApplication app(argc, argv);
    const int seconds = argc > 1 && std::atoi(argv[1]) > 0 ? std::max(2, std::atoi(argv[1])) : 10;
    const int fontPixels = argc > 2 && std::atoi(argv[2]) > 0 ? std::atoi(argv[2]) : 10;
    const QString still = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
    std::printf("display frame %d ms; platform %s\n", TermClock::shared().frameInterval(),
                qPrintable(QGuiApplication::platformName()));
    liveViews(seconds, fontPixels, still);
    openingViews(fontPixels);
    return 0;
}
