#pragma once

#include <QByteArray>
#include <QElapsedTimer>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>
#include <vector>

namespace corvane::runner::bench {

inline QByteArray writeZeros(qint64 bytes)
{
    return QByteArrayLiteral("head -c ") + QByteArray::number(bytes) + QByteArrayLiteral(" /dev/zero");
}

// `count` programs writing `bytes` of zeros flat out, each in a terminal of its own read by a
// thread that only counts: the most the machine gives. Returns the bytes per second read.
inline double bareReaders(int count, qint64 bytes)
{
    std::vector<std::thread> readers;
    std::vector<pid_t> children;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < count; ++i) {
        int master = -1;
        const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
        if (pid == 0) {
            const QByteArray command = writeZeros(bytes);
            ::execl("/bin/sh", "sh", "-c", command.constData(), static_cast<char *>(nullptr));
            ::_exit(127);
        }
        children.push_back(pid);
        // Wait, then drain without blocking, as the runner reads; here that is faster than
        // blocking reads.
        readers.emplace_back([master] {
            ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
            std::vector<char> buffer(256 * 1024);
            pollfd ready{master, POLLIN, 0};
            for (;;) {
                ::poll(&ready, 1, -1);
                ssize_t n = 0;
                while ((n = ::read(master, buffer.data(), buffer.size())) > 0) {}
                if (n == 0 || (errno != EAGAIN && errno != EINTR))
                    break;
            }
            ::close(master);
        });
    }
    for (std::thread &reader : readers)
        reader.join();
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    for (pid_t pid : children)
        ::waitpid(pid, nullptr, 0);
    return count * double(bytes) / seconds;
}

} // namespace corvane::runner::bench
