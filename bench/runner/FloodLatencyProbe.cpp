// corvane-runner answering while an agent floods: starts the runner program on a fresh home with
// an agent that types back what it is sent (`cat`), watched as a card watches it, and every
// 100 ms times a key's echo through its terminal stream and an API request (the state): first
// quiet, then while another agent prints flat out (`cat /dev/zero`) to a watcher that only counts.
//   flood_latency_probe [seconds=10]
// Prints the median, 95th percentile and most of each, quiet and under the flood, with the load;
// exits 1 when under the flood the 95th percentile of either passes 50 ms.

#include "CountingWatchers.h"
#include "RunnerProcess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkRequest>
#include <QTimer>
#include <QWebSocket>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace corvane::runner::bench;

namespace {

struct Times {
    std::vector<double> echo;
    std::vector<double> request;
};

double percentile(std::vector<double> values, double share)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(share * double(values.size())))];
}

void print(const char *label, const Times &times, double load)
{
    std::printf("%s: echo %.1f / %.1f / %.1f ms, request %.1f / %.1f / %.1f ms (median / 95th / most); load %.1f\n",
                label, percentile(times.echo, 0.5), percentile(times.echo, 0.95), percentile(times.echo, 1),
                percentile(times.request, 0.5), percentile(times.request, 0.95), percentile(times.request, 1), load);
    std::fflush(stdout);
}

// Runs the event loop until `condition` holds or `milliseconds` pass; whether it held.
bool runUntil(const std::function<bool()> &condition, int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > milliseconds)
            return false;
        QEventLoop loop;
        QTimer::singleShot(1, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;

    RunnerProcess runner;
    if (!runner.start())
        return 2;
    const QString typist = runner.addAgent(QStringLiteral("cat"));
    QWebSocket socket;
    QByteArray echoed;
    QObject::connect(&socket, &QWebSocket::binaryMessageReceived, [&](const QByteArray &bytes) { echoed += bytes; });
    QNetworkRequest request(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws/term/%2").arg(runner.port()).arg(typist)));
    request.setRawHeader("Authorization", "Bearer " + runner.token());
    socket.open(request);
    if (typist.isEmpty() || !runUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }, 20000)) {
        std::fprintf(stderr, "could not watch the typing agent\n");
        return 2;
    }
    runUntil([] { return false; }, 500);

    int keys = 0;
    const auto measure = [&](Times &times) {
        QElapsedTimer span;
        span.start();
        while (span.elapsed() < seconds * 1000) {
            const char key = char('a' + keys++ % 26);
            QElapsedTimer clock;
            clock.start();
            socket.sendBinaryMessage(QByteArray(1, key));
            if (!runUntil([&] { return echoed.endsWith(key); }, 5000))
                std::fprintf(stderr, "a key's echo did not come in 5 s\n");
            times.echo.push_back(double(clock.nsecsElapsed()) / 1e6);
            clock.start();
            runner.call("GET", QStringLiteral("api/state"));
            times.request.push_back(double(clock.nsecsElapsed()) / 1e6);
            runUntil([] { return false; }, 100);
        }
    };

    Times quiet;
    measure(quiet);
    print("quiet", quiet, loadAverage());

    const QString flooding = runner.addAgent(QStringLiteral("cat /dev/zero"));
    CountingWatchers flood(runner.port(), runner.token(), {flooding});
    if (!runUntil([&] { return flood.total() > 16 * 1024 * 1024; }, 30000)) {
        std::fprintf(stderr, "the flood did not start\n");
        return 2;
    }
    const qint64 floodedBefore = flood.total();
    QElapsedTimer floodClock;
    floodClock.start();
    Times flooded;
    measure(flooded);
    print("one agent flooding", flooded, loadAverage());
    std::printf("the flood streamed %.1f MiB/s meanwhile; limit 50 ms for the 95th percentile\n",
                double(flood.total() - floodedBefore) / (1024.0 * 1024.0) / (double(floodClock.elapsed()) / 1000));
    return percentile(flooded.echo, 0.95) <= 50 && percentile(flooded.request, 0.95) <= 50 ? 0 : 1;
}
