// Twenty (or more) terminal cards of working agents fitted in a real window, each printing twenty lines a
// second, with the camera at rest: the CPU the window spends per second of output (its GUI
// thread and the whole process, Qt's thread pool included), and which widgets paint how often.
// Output should repaint the terminals' new rows and nothing else of the cards.
//
// A timed tool, not a Google Benchmark: it measures a live window. Run it under Xvfb in a
// Release build (without a display it paints offscreen):
//   xvfb-run -a -s "-screen 0 1920x1080x24" build-bench/bench/busy_board_bench [seconds] [cards] [picture]
// Given a file name, a picture of the window at the end is saved there, to look at.
#include "BoardCards.h"
#include "FrameTimes.h"
#include "HeadlessDefault.h"
#include "QuietServices.h"
#include "SilentRunner.h"

#include "board/BoardCanvas.h"
#include "card/CardWidget.h"
#include "card/CorvaneTerminal.h"
#include "store/Store.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <sys/resource.h>

using namespace corvane;

namespace {

constexpr int kLinesPerSecond = 20;

// Every paint event the application delivers, by the class of the widget.
class PaintCounter : public QObject {
public:
    std::map<std::string, int> painted;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++painted[watched->metaObject()->className()];
        return false;
    }
};

double processCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval &t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

Snapshot board(int cards)
{
    return bench::terminalBoard(cards, Status::working);
}

} // namespace

int main(int argc, char **argv)
{
    bench::paintOffscreenWithoutDisplay();
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    const int cards = argc > 2 ? std::max(1, atoi(argv[2])) : 20;

    QTemporaryDir home;
    Store store(bench::quietServices(home.filePath(QStringLiteral("Corvane.ini")), true));
    bench::SilentRunner runner(store);

    QWidget window;
    window.resize(1920, 1080);
    BoardCanvas *canvas = bench::showBoard(window, store, board(cards));
    bench::runFor(1500);

    std::vector<CorvaneTerminal *> terminals;
    for (CardWidget *card : canvas->widgets())
        terminals.push_back(card->terminal());
    int line = 0;
    QTimer printing;
    printing.setInterval(1000 / kLinesPerSecond);
    QObject::connect(&printing, &QTimer::timeout, [&] {
        ++line;
        for (CorvaneTerminal *terminal : terminals)
            terminal->feed(QStringLiteral("\x1b[32m✓\x1b[0m paso %1: compilando src/módulo_%2.cpp … listo\r\n")
                               .arg(line)
                               .arg(line % 97)
                               .toUtf8());
    });
    printing.start();
    bench::runFor(1000);

    PaintCounter counter;
    app.installEventFilter(&counter);
    const double gui = bench::threadCpuMs();
    const double process = processCpuMs();
    bench::runFor(seconds * 1000);
    const double guiPerSecond = (bench::threadCpuMs() - gui) / seconds;
    const double processPerSecond = (processCpuMs() - process) / seconds;
    app.removeEventFilter(&counter);

    std::printf("%d terminal cards fitted at zoom %.2f (%s), %d lines/s each, camera at rest, %d s\n", cards,
                canvas->magnification(), canvas->farShown() ? "far" : "live terminals", kLinesPerSecond, seconds);
    std::printf("  CPU per second: GUI thread %.1f ms, whole process %.1f ms\n", guiPerSecond, processPerSecond);
    std::printf("  paints per second by widget:\n");
    for (const auto &[widget, count] : counter.painted)
        std::printf("    %s: %.1f\n", widget.c_str(), double(count) / seconds);
    if (argc > 3)
        window.grab().save(QString::fromLocal8Bit(argv[3]));
    return 0;
}
