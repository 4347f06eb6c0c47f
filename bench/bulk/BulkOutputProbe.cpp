// `cat` of a large file, shown in a card's terminal against a bare reader of a pseudo-terminal,
// side by side in one run.
//
// The bare side is `script`, which runs `cat` in a pseudo-terminal and copies what it reads to
// its output (here nowhere). The card side is the corvane-runner program running `cat` in an
// agent's terminal, and a terminal view fed by the application's terminal stream, shown in a
// window; it ends once the view has parsed everything and shows the file's last line. Each side
// runs `rounds` times, alternating; the medians are compared. Run it under Xvfb in a Release
// build:
//   xvfb-run -a -s "-screen 0 1920x1080x24" build-bench/bench/bulk_output_probe [MB=200] [rounds=3]
// Exits 1 when the card takes more than 1.5 times the bare reader.

#include "RunnerProcess.h"

#include "card/CorvaneTerminal.h"
#include "card/TerminalConnection.h"
#include "link/Endpoint.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace corvane;

namespace {

constexpr double kBar = 1.5;
const QByteArray kLastLine = "fin del volcado";

// Lines as a build or a log prints them, numbered so no two are alike, then the last line.
bool writeFile(const QString &path, qint64 bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray block;
    qint64 written = 0;
    for (qint64 line = 1; written < bytes; ++line) {
        block += "[" + QByteArray::number(line) + "] compilando src/modulo_" + QByteArray::number(line % 977)
            + ".cpp: 0 avisos, 0 errores; tiempo transcurrido " + QByteArray::number(line % 60) + " ms\n";
        if (block.size() >= (1 << 20)) {
            written += file.write(block);
            block.clear();
        }
    }
    file.write(block + kLastLine + "\n");
    return true;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Runs the event loop until `done` holds, looking every few milliseconds.
void runUntil(const std::function<bool()> &done)
{
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (done())
            loop.quit();
    });
    check.start(2);
    loop.exec();
}

// Seconds for `script` to run `cat` of the file in a pseudo-terminal and copy it out.
double bareSeconds(const QString &file)
{
    QProcess script;
    script.setStandardInputFile(QProcess::nullDevice());
    script.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    script.start(QStringLiteral("script"),
                 {QStringLiteral("-q"), QStringLiteral("-e"), QStringLiteral("-c"),
                  QStringLiteral("cat '%1'").arg(file), QStringLiteral("/dev/null")});
    script.waitForFinished(-1);
    return double(clock.nsecsElapsed()) / 1e9;
}

QString lastScreenLine(const CorvaneTerminal &view)
{
    const auto &screen = view.screenModel();
    const int64_t top = screen.buffer().scrollbackLines();
    for (int row = view.rows() - 1; row >= 0; --row) {
        const QString line = QString::fromStdU16String(screen.lineText(top + row)).trimmed();
        if (!line.isEmpty())
            return line;
    }
    return {};
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const qint64 megabytes = argc > 1 ? std::atoll(argv[1]) : 200;
    const int rounds = std::max(1, argc > 2 ? std::atoi(argv[2]) : 3);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("volcado.txt"));
    if (!writeFile(file, megabytes * 1000 * 1000)) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(file));
        return 2;
    }

    runner::bench::RunnerProcess runner;
    if (!runner.start())
        return 2;
    const Endpoint endpoint(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(runner.port())),
                            QString::fromUtf8(runner.token()));

    // A card's terminal at its usual size, in a window.
    CorvaneTerminal view(QSize(720, 420));
    view.configure(CorvaneTerminal::kDefaultCardFontSize);
    view.setFixedSize(720, 420);
    view.show();

    std::vector<double> bare;
    std::vector<double> card;
    for (int round = 1; round <= rounds; ++round) {
        bare.push_back(bareSeconds(file));

        // The agent waits for a line before it prints, so the clock starts with the view attached.
        const QString agent = runner.addAgent(QStringLiteral("sh -c 'read go; exec cat \"%1\"'").arg(file));
        if (agent.isEmpty()) {
            std::fprintf(stderr, "could not add the agent\n");
            return 2;
        }
        view.reset();
        TerminalConnection stream(endpoint, agent, &view);
        stream.attach();
        // The stream connects and takes its replay.
        QElapsedTimer settle;
        settle.start();
        runUntil([&] { return settle.elapsed() > 1000; });
        QElapsedTimer clock;
        clock.start();
        runner.call("POST", QStringLiteral("api/agents/") + agent + QStringLiteral("/order"),
                    {{QStringLiteral("text"), QStringLiteral("ya")}});
        runUntil([&] { return !view.hasWaitingOutput() && lastScreenLine(view) == QLatin1String(kLastLine); });
        card.push_back(double(clock.nsecsElapsed()) / 1e9);
        stream.close();
        std::printf("round %d: bare reader %.2f s, card %.2f s\n", round, bare.back(), card.back());
        std::fflush(stdout);
    }
    const double ratio = median(card) / median(bare);
    std::printf("%lld MB by cat: bare pseudo-terminal reader %.2f s, card %.2f s (medians of %d); ratio %.2f "
                "(bar %.1f); load %.1f\n",
                megabytes, median(bare), median(card), rounds, ratio, kBar, runner::bench::loadAverage());
    return ratio <= kBar ? 0 : 1;
}
