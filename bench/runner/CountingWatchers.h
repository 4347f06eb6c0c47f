/*
 * Opens one terminal WebSocket per agent over loopback and drains them all on a background thread,
 * adding up bytes without parsing frames. The constructor connects and sends the handshakes on the
 * caller's thread, and only then starts the reader. From there the two threads share just the
 * atomic counters and the stop flag, so a caller can reset and read counts while data flows.
 */
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

namespace corvane::runner::bench {

// Terminal watchers that read their sockets and count, on one thread of their own: clients
// that keep up, so that the runner is what is measured. They count the bytes as they come
// (frames' heads and the handshake's answer with them).
class CountingWatchers {
public:
    CountingWatchers(quint16 port, const QByteArray &token, const QStringList &agents)
    {
        for (const QString &agent : agents) {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(port);
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
            const QByteArray handshake = "GET /ws/term/" + agent.toUtf8()
                + " HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                  "Upgrade: websocket\r\nConnection: Upgrade\r\n"
                  "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n"
                  "Authorization: Bearer "
                + token + "\r\n\r\n";
            // Sent while the socket still blocks; it turns non-blocking next, so that the read
            // loop in run() ends once a socket is drained.
            [[maybe_unused]] const auto sent = ::write(fd, handshake.constData(), handshake.size());
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
            m_fds.push_back({fd, POLLIN, 0});
        }
        // Sized once, before the thread starts: atomics cannot be moved, so this vector could not
        // grow later. Count i belongs to descriptor i.
        m_counts = std::vector<std::atomic<qint64>>(m_fds.size());
        m_thread = std::thread([this] { run(); });
    }
    ~CountingWatchers()
    {
        // The order matters: the thread polls and reads these descriptors, so it must have ended
        // before they are closed.
        m_stop = true;
        m_thread.join();
        for (const pollfd &fd : m_fds)
            ::close(fd.fd);
    }

    void reset()
    {
        for (auto &count : m_counts)
            count = 0;
    }
    qint64 total() const
    {
        qint64 sum = 0;
        for (const auto &count : m_counts)
            sum += count;
        return sum;
    }
    // Whether every watcher has taken at least `bytes` since the reset.
    bool allReached(qint64 bytes) const
    {
        // The slowest watcher decides: with counts 5 and 0, total() is 5 but allReached(1) is
        // false. With no watchers it is true.
        for (const auto &count : m_counts)
            if (count < bytes)
                return false;
        return true;
    }
    QString counts() const
    {
        QStringList list;
        for (const auto &count : m_counts)
            list << QString::number(count);
        return list.join(u' ');
    }

private:
    void run()
    {
        std::vector<char> buffer(1024 * 1024);
        while (!m_stop) {
            // The 20 ms timeout lets the loop see m_stop even when no data comes.
            if (::poll(m_fds.data(), m_fds.size(), 20) <= 0)
                continue;
            for (size_t i = 0; i < m_fds.size(); ++i) {
                if (!m_fds[i].revents)
                    continue;
                ssize_t n = 0;
                while ((n = ::read(m_fds[i].fd, buffer.data(), buffer.size())) > 0)
                    m_counts[i] += n;
            }
        }
    }

    std::vector<pollfd> m_fds;
    std::vector<std::atomic<qint64>> m_counts;
    std::atomic<bool> m_stop = false;
    std::thread m_thread;
};

} // namespace corvane::runner::bench
