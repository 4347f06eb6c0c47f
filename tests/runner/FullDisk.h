#pragma once

#include <csignal>
#include <sys/resource.h>

namespace corvane::runner::test {

// While it lives, no file of this process can grow by a byte: every write that would add to a
// file fails (EFBIG), as on a full disk, through the very calls the runner makes. Files can
// still be created, renamed, emptied and read. Unprivileged, unlike mounting a small disk.
class FullDisk {
public:
    FullDisk()
    {
        // The signal that reports the refused write would otherwise end the process.
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_limit);
        rlimit full = m_limit;
        full.rlim_cur = 0;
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

} // namespace corvane::runner::test
