// corvane-runner under watchers that never read: starts the runner program on a fresh home,
// attaches watchers that complete the handshake and then read nothing, and samples the runner's
// resident memory every second; then closes them and samples it once more.
//   slow_watcher_probe [seconds=60] [limit-mb=150] [term|events] [watchers=1]
// "term" (the default): one agent running `yes`, watched on its terminal. "events": 100 agents,
// watched on the event channel, renamed one after another all along, as a frozen application
// or a client that stopped reading sees them.
// Exits 1 when the largest sample passes the limit, or when the memory is not back within 20 MiB
// of where it started once the watchers are gone.

#include "RunnerProcess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

using corvane::runner::bench::loadAverage;
using corvane::runner::bench::RunnerProcess;

namespace {

// A plain socket that sends a WebSocket handshake for `path` and never reads again.
int attachSilentWatcher(quint16 port, const QByteArray &token, const QString &path)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
        return -1;
    const QByteArray handshake = "GET /" + path.toUtf8()
        + " HTTP/1.1\r\n"
          "Host: 127.0.0.1:"
        + QByteArray::number(port)
        + "\r\n"
          "Upgrade: websocket\r\nConnection: Upgrade\r\n"
          "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n"
          "Authorization: Bearer "
        + token + "\r\n\r\n";
    if (::write(fd, handshake.constData(), handshake.size()) != handshake.size())
        return -1;
    return fd;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
    const double limit = argc > 2 ? std::atof(argv[2]) : 150;
    const bool events = argc > 3 && QByteArray(argv[3]) == "events";
    const int watcherCount = argc > 4 ? std::atoi(argv[4]) : 1;

    RunnerProcess runner;
    if (!runner.start())
        return 2;
    QString path;
    QStringList agents;
    if (events) {
        // Agents whose program is not there: in the state, with no program to run.
        for (int i = 0; i < 100; ++i)
            agents << runner.addAgent(QStringLiteral("corvane-probe-missing-program"));
        path = QStringLiteral("ws/events");
    } else {
        agents << runner.addAgent(QStringLiteral("yes"));
        path = QStringLiteral("ws/term/") + agents[0];
    }
    const double before = runner.residentMiB();
    std::vector<int> watchers;
    for (int i = 0; i < watcherCount; ++i)
        watchers.push_back(attachSilentWatcher(runner.port(), runner.token(), path));
    if (agents.contains(QString()) || std::find(watchers.begin(), watchers.end(), -1) != watchers.end()) {
        std::fprintf(stderr, "could not set up the agents and the watchers\n");
        return 2;
    }

    double largest = before;
    int renames = 0;
    QElapsedTimer clock;
    clock.start();
    for (int second = 1; second <= seconds; ++second) {
        if (events) {
            while (clock.elapsed() < second * 1000) {
                runner.call("PATCH", QStringLiteral("api/agents/") + agents[renames % agents.size()],
                            {{QStringLiteral("name"), QStringLiteral("agente %1").arg(renames)}});
                ++renames;
            }
        } else {
            QThread::sleep(1);
        }
        const double now = runner.residentMiB();
        largest = std::max(largest, now);
        std::printf("%3d s  %7.1f MiB\n", second, now);
        std::fflush(stdout);
    }
    for (const int watcher : watchers)
        ::close(watcher);
    QThread::sleep(5);
    const double after = runner.residentMiB();
    std::printf("runner RSS: %.1f MiB before %d watcher(s) of %s, largest %.1f MiB over %d s (limit %.0f), "
                "%.1f MiB 5 s after they closed; %d renames; load %.1f\n",
                before, watcherCount, qPrintable(path.section(u'/', 0, 1)), largest, seconds, limit, after, renames,
                loadAverage());
    return largest <= limit && after <= before + 20 ? 0 : 1;
}
