#pragma once

#include <cstdint>

namespace corvane::runner {

// How many descriptors the runner may hold. Every connection, terminal and program it watches
// takes some, and the soft limit a desktop session starts with (often 1,024) is soon reached,
// so the runner raises it to the hard limit when it starts. The programs in its terminals get
// the limit it was started with back: many expect the usual one.
class DescriptorLimit {
public:
    // Raises the soft limit to the hard one, remembering the original.
    static void raise();
    // The soft limit now in force (the largest number when there is none).
    static std::uint64_t current();
    // Puts the original soft limit back in a child process, between fork and exec (it makes
    // only a system call).
    static void restoreInChild();
};

} // namespace corvane::runner
