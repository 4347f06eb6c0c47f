// corvane-runner under a flood of connections that never show the key: starts the runner
// program on a fresh home, holds `idle` connections that send nothing and `slow` ones that
// send a request head a byte a second (each reopened as soon as the runner closes it), and
// meanwhile times an authorised "GET api/state" on a new connection every 100 ms.
//   connection_flood_probe [seconds=30] [idle=3000] [slow=200]
// Exits 1 when a timed request fails or takes 100 ms or more.

#include "RunnerProcess.h"

#include <QCoreApplication>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using corvane::runner::bench::RunnerProcess;
using Clock = std::chrono::steady_clock;

namespace {

sockaddr_in loopback(quint16 port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// A connection to the runner: opened in the background, or waited for at most 5 s (sending and
// reading on it too).
int connectTo(quint16 port, bool blocking)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | (blocking ? 0 : SOCK_NONBLOCK), 0);
    if (blocking) {
        const timeval limit{5, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    }
    const sockaddr_in address = loopback(port);
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0 && errno != EINPROGRESS) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// One connection of the flood; a slow one sends the next byte of its head when due.
struct Flooder {
    int fd = -1;
    bool slow = false;
    qsizetype sent = 0;
    Clock::time_point nextByte;
};

const QByteArray slowHead =
    "GET /api/state HTTP/1.1\r\nHost: 127.0.0.1\r\n"
    "X-Padding: aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\r\n";

// The flood: keeps its connections open, reopening each one the runner closes.
class Flood {
public:
    Flood(quint16 port, int idle, int slow) : m_port(port)
    {
        for (int i = 0; i < idle + slow; ++i)
            m_flooders.push_back({-1, i >= idle, 0, {}});
    }
    ~Flood()
    {
        for (const Flooder &flooder : m_flooders)
            if (flooder.fd >= 0)
                ::close(flooder.fd);
    }

    // Opens what is closed, sends the slow ones' bytes that are due, and notices closed ones.
    void tend()
    {
        const Clock::time_point now = Clock::now();
        std::vector<pollfd> fds;
        fds.reserve(m_flooders.size());
        for (Flooder &flooder : m_flooders) {
            if (flooder.fd < 0) {
                flooder.fd = connectTo(m_port, false);
                flooder.sent = 0;
                flooder.nextByte = now + std::chrono::seconds(1);
                ++m_opened;
            }
            if (flooder.slow && flooder.fd >= 0 && now >= flooder.nextByte) {
                const char byte = slowHead[flooder.sent % slowHead.size()];
                if (::send(flooder.fd, &byte, 1, MSG_NOSIGNAL) == 1)
                    ++flooder.sent;
                flooder.nextByte = now + std::chrono::seconds(1);
            }
            fds.push_back({flooder.fd, POLLIN | POLLRDHUP, 0});
        }
        ::poll(fds.data(), fds.size(), 0);
        for (std::size_t i = 0; i < fds.size(); ++i) {
            if (fds[i].fd >= 0 && (fds[i].revents & (POLLIN | POLLRDHUP | POLLHUP | POLLERR))) {
                ::close(m_flooders[i].fd);
                m_flooders[i].fd = -1;
                ++m_closedByRunner;
            }
        }
    }

    long opened() const { return m_opened; }
    long closedByRunner() const { return m_closedByRunner; }

private:
    quint16 m_port;
    std::vector<Flooder> m_flooders;
    long m_opened = 0;
    long m_closedByRunner = 0;
};

// An authorised "GET api/state" on a new connection, read to the end of its body; its time
// in milliseconds, or a negative number when it failed or took over 5 s.
double timedState(quint16 port, const QByteArray &token)
{
    const Clock::time_point start = Clock::now();
    const int fd = connectTo(port, true);
    if (fd < 0)
        return -1;
    const QByteArray request = "GET /api/state HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + token
        + "\r\nConnection: close\r\n\r\n";
    QByteArray answer;
    bool whole = false;
    if (::send(fd, request.constData(), request.size(), MSG_NOSIGNAL) == request.size()) {
        char buffer[65536];
        for (ssize_t n; !whole && (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) {
            answer.append(buffer, n);
            const qsizetype end = answer.indexOf("\r\n\r\n");
            const qsizetype length = answer.indexOf("Content-Length: ");
            if (end >= 0 && length >= 0 && length < end)
                whole = answer.size() >= end + 4 + answer.mid(length + 16, 12).split('\r').value(0).toLongLong();
        }
    }
    ::close(fd);
    if (!whole || !answer.startsWith("HTTP/1.1 200"))
        return -1;
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(p * double(values.size())))];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 30;
    const int idle = argc > 2 ? std::atoi(argv[2]) : 3000;
    const int slow = argc > 3 ? std::atoi(argv[3]) : 200;

    // The flood needs a descriptor for each of its connections.
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
    if (limit.rlim_cur < rlim_t(idle + slow + 64)) {
        std::fprintf(stderr, "this process may open only %lu descriptors\n", (unsigned long)limit.rlim_cur);
        return 2;
    }

    RunnerProcess runner;
    if (!runner.start())
        return 2;
    const double cpuBefore = runner.cpuSeconds();
    const double quietState = timedState(runner.port(), runner.token());

    Flood flood(runner.port(), idle, slow);
    std::vector<double> times;
    int failures = 0;
    const Clock::time_point start = Clock::now();
    const Clock::time_point end = start + std::chrono::seconds(seconds);
    Clock::time_point nextProbe = Clock::now() + std::chrono::seconds(1); // the flood opens first
    while (Clock::now() < end) {
        flood.tend();
        if (Clock::now() >= nextProbe) {
            const double ms = timedState(runner.port(), runner.token());
            if (ms < 0)
                ++failures;
            else
                times.push_back(ms);
            nextProbe = Clock::now() + std::chrono::milliseconds(100);
        }
        ::usleep(2000);
    }
    const double cpu = runner.cpuSeconds() - cpuBefore;
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();

    const double worst = times.empty() ? 0 : *std::max_element(times.begin(), times.end());
    std::printf("flood: %d idle and %d slow connections for %d s; %ld opened, %ld closed by the runner\n", idle, slow,
                seconds, flood.opened(), flood.closedByRunner());
    std::printf("authorised api/state on a new connection: %zu answered, %d failed; before the flood %.2f ms\n",
                times.size(), failures, quietState);
    std::printf("  p50 %.2f ms  p90 %.2f ms  p99 %.2f ms  max %.2f ms\n", percentile(times, 0.5),
                percentile(times, 0.9), percentile(times, 0.99), worst);
    std::printf("runner: %.0f %% of a core, %.1f MiB resident; load average %.2f\n", 100.0 * cpu / elapsed,
                runner.residentMiB(), corvane::runner::bench::loadAverage());
    return failures == 0 && worst < 100 ? 0 : 1;
}
