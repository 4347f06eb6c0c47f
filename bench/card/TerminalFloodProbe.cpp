// Three terminals flooded with escape garbage, in a real window against corvane-runner: the
// window's resident memory, how late its event loop answers while the flood lasts, and whether
// each screen shows what its program wrote last once the flood ends and the runner has sent
// its replay.
//
// Starts the runner program on a fresh home, adds three command agents that run this same
// program as the sender ("--send MiB": escape garbage as fast as the terminal takes it, then a
// reset and a few known lines), and shows their terminals side by side, each with its stream.
// A timed tool, not a Google Benchmark. Run it under Xvfb in a Release build:
//   xvfb-run -a -s "-screen 0 1920x1080x24" build-bench/bench/terminal_flood_probe
//       [MiB-per-terminal=300] [minutes=30] [picture.png]
// Gives up after `minutes`, and saves a picture of the window at the end when given a path.
// Exits 1 when the largest resident size passes 400 MB, the event loop's 99th percentile
// passes 100 ms, or a screen does not end as its program's output.
#include "RunnerProcess.h"

#include "card/CorvaneTerminal.h"
#include "card/TerminalConnection.h"
#include "link/Endpoint.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include <termios.h>
#include <unistd.h>

using namespace corvane;

namespace {

constexpr int kTerminals = 3;
constexpr double kMemoryBarMB = 400;
constexpr double kLatencyBarMs = 100;
constexpr int kTickMs = 10;

// What each sender shows last, after resetting its terminal.
QStringList lastLines(int terminal)
{
    return {QStringLiteral("fin de la salida %1").arg(terminal), QStringLiteral("todo en orden"), QStringLiteral("$ ")};
}

// Text of several scripts, widths and marks, which the garbage holds among its controls.
QByteArray scripts()
{
    return QStringLiteral("漢字ｶﾅ e\u0301 🙂 línea ").toUtf8();
}

// A mebibyte of garbage that terminals read as escape sequences: controls with many and huge
// parameters, colours, strings left open, cursor jumps, wide and combining characters, bytes
// of any value.
QByteArray garbage()
{
    std::mt19937 random(7);
    const auto pick = [&](int below) { return int(random() % unsigned(below)); };
    QByteArray out;
    while (out.size() < (1 << 20)) {
        switch (pick(8)) {
        case 0: {
            out += "\x1b[";
            if (pick(3) == 0)
                out += '?';
            for (int i = pick(24); i > 0; --i)
                out += QByteArray::number(pick(4) == 0 ? int(random() % 100000) : pick(200)) + ';';
            out += char(0x40 + pick(0x3f));
            break;
        }
        case 1:
            out += "\x1b[38;2;" + QByteArray::number(pick(256)) + ';' + QByteArray::number(pick(256)) + ';'
                + QByteArray::number(pick(256)) + "m";
            break;
        case 2:
            out += "\x1b]" + QByteArray::number(pick(120)) + ';' + QByteArray(pick(64), char('a' + pick(26)));
            out += pick(2) ? "\x07" : "";
            break;
        case 3: out += "\x1bP" + QByteArray(pick(40), 'q') + (pick(2) ? "\x1b\\" : ""); break;
        case 4: out += "\x1b[" + QByteArray::number(pick(60)) + ';' + QByteArray::number(pick(200)) + 'H'; break;
        case 5: out += scripts(); break;
        case 6:
            for (int i = pick(32); i > 0; --i)
                out += char(pick(256));
            break;
        default: out += QByteArray(pick(80), char(' ' + pick(95))) + "\r\n"; break;
        }
    }
    return out;
}

// The sender: the garbage, `mib` mebibytes of it, then a reset of everything and the last lines.
int send(int terminal, int mib)
{
    // Raw, as a full-screen program has it: what the terminal answers to the garbage's queries
    // is neither echoed onto the screen nor held for a line, but read and dropped.
    termios mode{};
    if (::tcgetattr(STDIN_FILENO, &mode) == 0) {
        ::cfmakeraw(&mode);
        ::tcsetattr(STDIN_FILENO, TCSANOW, &mode);
    }
    std::thread([] {
        char sink[4096];
        while (::read(STDIN_FILENO, sink, sizeof sink) > 0) {}
    }).detach();
    const QByteArray chunk = garbage();
    const auto writeAll = [](const QByteArray &bytes) {
        for (qsizetype at = 0; at < bytes.size();) {
            const ssize_t written = ::write(STDOUT_FILENO, bytes.constData() + at, size_t(bytes.size() - at));
            if (written <= 0)
                return false;
            at += written;
        }
        return true;
    };
    for (int i = 0; i < mib; ++i)
        if (!writeAll(chunk))
            return 1;
    // Cancels an open sequence, ends an open string, then resets the terminal whole.
    writeAll("\x18\x1b\\\x1b"
             "c"
             + lastLines(terminal).join(QStringLiteral("\r\n")).toUtf8());
    for (;;)
        ::pause();
}

double residentMB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

QJsonObject post(const Endpoint &runner, const QString &path, const QJsonObject &body)
{
    RunnerRequest request = runner.request(path, "POST");
    request.http.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    std::unique_ptr<QNetworkReply> reply(request.send(QJsonDocument(body).toJson(QJsonDocument::Compact)));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    return QJsonDocument::fromJson(reply->readAll()).object();
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(std::ceil(p * double(values.size()))) - 1)];
}

QStringList screenLines(const CorvaneTerminal &view)
{
    QStringList lines;
    const auto &screen = view.screenModel();
    const int64_t top = screen.buffer().scrollbackLines();
    for (int row = 0; row < view.rows(); ++row)
        lines << QString::fromStdU16String(screen.lineText(top + row));
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    for (QString &line : lines)
        while (line.endsWith(u' ') && line != u"$ ")
            line.chop(1);
    return lines;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 3 && qstrcmp(argv[1], "--send") == 0)
        return send(std::atoi(argv[2]), std::atoi(argv[3]));

    QApplication app(argc, argv);
    const int mib = argc > 1 ? std::atoi(argv[1]) : 300;
    const int minutes = argc > 2 ? std::atoi(argv[2]) : 30;

    runner::bench::RunnerProcess runner;
    if (!runner.start()) {
        std::fprintf(stderr, "the runner did not start\n");
        return 2;
    }
    const Endpoint endpoint(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(runner.port())),
                            QString::fromUtf8(runner.token()));

    const QString project = post(endpoint, QStringLiteral("api/projects"),
                                 {{QStringLiteral("path"), runner.home()}})[QLatin1String("id")]
                                .toString();
    QStringList agents;
    for (int terminal = 0; terminal < kTerminals; ++terminal) {
        const QString command =
            QStringLiteral("%1 --send %2 %3").arg(QCoreApplication::applicationFilePath()).arg(terminal).arg(mib);
        agents << post(endpoint, QStringLiteral("api/agents"),
                       {{QStringLiteral("kind"), QStringLiteral("cli")},
                        {QStringLiteral("cli"), QStringLiteral("custom")},
                        {QStringLiteral("command"), command},
                        {QStringLiteral("project_id"), project}})[QLatin1String("id")]
                      .toString();
    }
    if (project.isEmpty() || agents.contains(QString())) {
        std::fprintf(stderr, "could not add the project and its agents\n");
        return 2;
    }

    QWidget window;
    auto *row = new QHBoxLayout(&window);
    std::vector<CorvaneTerminal *> views;
    std::vector<std::unique_ptr<TerminalConnection>> streams;
    for (const QString &agent : agents) {
        auto *view = new CorvaneTerminal(QSize(600, 400));
        view->configure(CorvaneTerminal::kDefaultCardFontSize);
        view->setFixedSize(600, 400);
        row->addWidget(view);
        views.push_back(view);
        streams.push_back(std::make_unique<TerminalConnection>(endpoint, agent, view));
    }
    // The fonts of those scripts and styles are found once, before the clock starts: what is
    // measured is the flood, not the first look-up of a fallback font.
    window.show();
    for (CorvaneTerminal *view : views) {
        for (const char *style : {"0", "1", "3", "1;3"})
            view->feed("\x1b[" + QByteArray(style) + "m" + scripts() + "\r\n");
        view->flush();
    }
    window.repaint();
    QCoreApplication::processEvents();
    for (CorvaneTerminal *view : views)
        view->reset();
    const double before = residentMB("VmRSS:");
    for (auto &stream : streams)
        stream->attach();

    // The event loop's lateness: a timer due every 10 ms, and how much later each tick came.
    std::vector<double> late;
    QElapsedTimer clock;
    clock.start();
    qint64 lastTick = 0;
    double largest = before;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (lastTick > 0)
            late.push_back(std::max(0.0, double(now - lastTick) / 1e6 - kTickMs));
        lastTick = now;
        largest = std::max(largest, residentMB("VmRSS:"));
    });
    ticker.start(kTickMs);

    const auto ended = [&] {
        for (size_t at = 0; at < views.size(); ++at)
            if (views[at]->hasWaitingOutput() || screenLines(*views[at]) != lastLines(int(at)))
                return false;
        return true;
    };
    QEventLoop loop;
    QTimer check;
    qint64 reported = 0;
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (ended() || clock.elapsed() > qint64(minutes) * 60 * 1000)
            loop.quit();
        if (clock.elapsed() - reported < 10000)
            return;
        reported = clock.elapsed();
        std::printf("%4lld s  %6.1f MB", reported / 1000, residentMB("VmRSS:"));
        for (const CorvaneTerminal *view : views) {
            const QStringList shown = screenLines(*view);
            std::printf("  | %5lld KiB waiting, last line \"%s\"", qlonglong(view->waitingBytes() >> 10),
                        qPrintable(shown.value(shown.size() - 1).left(24)));
        }
        std::printf("\n");
        std::fflush(stdout);
    });
    check.start(250);
    loop.exec();
    ticker.stop();

    const double seconds = double(clock.elapsed()) / 1000;
    if (argc > 3)
        window.grab().save(QString::fromLocal8Bit(argv[3]));
    bool screensMatch = true;
    for (size_t at = 0; at < views.size(); ++at) {
        const QStringList shown = screenLines(*views[at]);
        if (shown != lastLines(int(at))) {
            screensMatch = false;
            std::printf("terminal %zu ends showing:\n  %s\n", at,
                        qPrintable(shown.mid(std::max<qsizetype>(0, shown.size() - 5)).join(QStringLiteral("\n  "))));
        }
    }
    const double p99 = percentile(late, 0.99);
    std::printf("%d terminals x %d MiB of escape garbage, ended after %.1f s\n", kTerminals, mib, seconds);
    std::printf("window RSS: %.1f MB before the flood, largest %.1f MB sampled, peak %.1f MB (bar %.0f)\n", before,
                largest, residentMB("VmHWM:"), kMemoryBarMB);
    std::printf(
        "event loop lateness over %zu ticks of %d ms: median %.1f ms, p99 %.1f ms, worst %.1f ms (bar p99 %.0f)\n",
        late.size(), kTickMs, percentile(late, 0.5), p99, percentile(late, 1.0), kLatencyBarMs);
    std::printf("ticks later than %.0f ms: %zd\n", kLatencyBarMs,
                std::count_if(late.begin(), late.end(), [](double ms) { return ms > kLatencyBarMs; }));
    std::printf("screens after the flood: %s\n", screensMatch ? "each shows its program's last output" : "DIFFER");

    for (auto &stream : streams)
        stream->close();
    const bool met = residentMB("VmHWM:") < kMemoryBarMB && p99 < kLatencyBarMs && screensMatch;
    return met ? 0 : 1;
}
