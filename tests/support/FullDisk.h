#pragma once

#include <csignal>
#include <sys/resource.h>

namespace corvane::test {

// While it lives, no file of this process can grow past `room` bytes: every write that would
// fails (EFBIG), as on a full disk, through the very calls the program makes. Files can still be
// created, renamed, emptied and read. Unprivileged, unlike mounting a small disk.
class FullDisk {
public:
    explicit FullDisk(rlim_t room = 0)
    {
        // The signal that reports the refused write would otherwise end the process.
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_limit);
        rlimit full = m_limit;
        full.rlim_cur = room;
        ::setrlimit(RLIMIT_FSIZE, &full);
    }
    ~FullDisk()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_limit);
        std::signal(SIGXFSZ, m_signal);
    }
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

private:
    rlimit m_limit{};
    void (*m_signal)(int) = nullptr;
};

} // namespace corvane::test
