// corvane-runner under a watcher that never reads: starts the runner program on a
// fresh home, adds an agent running `yes`, attaches one terminal watcher that
// completes the handshake and then reads nothing, and samples the runner's
// resident memory every second.
//   slow_watcher_probe [seconds=60] [limit-mb=150]
// Exits 1 when the largest sample passes the limit.

#include "RunnerProcess.h"

#include <QCoreApplication>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>

using corvane::runner::bench::RunnerProcess;

namespace {

// A plain socket that sends a WebSocket handshake and never reads again.
int attachSilentWatcher(quint16 port, const QByteArray &token, const QString &agent)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
        return -1;
    const QByteArray handshake = "GET /ws/term/" + agent.toUtf8()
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

    RunnerProcess runner;
    if (!runner.start())
        return 2;
    const QString agent = runner.addAgent(QStringLiteral("yes"));
    const double before = runner.residentMiB();
    const int watcher = attachSilentWatcher(runner.port(), runner.token(), agent);
    if (agent.isEmpty() || watcher < 0) {
        std::fprintf(stderr, "could not set up the agent and its watcher\n");
        return 2;
    }

    double largest = before;
    for (int second = 1; second <= seconds; ++second) {
        QThread::sleep(1);
        const double now = runner.residentMiB();
        largest = std::max(largest, now);
        std::printf("%3d s  %7.1f MiB\n", second, now);
        std::fflush(stdout);
    }
    std::printf("runner RSS: %.1f MiB before the watcher, largest %.1f MiB over %d s (limit %.0f)\n", before, largest,
                seconds, limit);
    ::close(watcher);
    return largest <= limit ? 0 : 1;
}
