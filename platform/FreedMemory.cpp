#include "platform/FreedMemory.h"

#include <cstdio>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <unistd.h>

namespace corvane::platform {

namespace {

// The process's resident memory in bytes; -1 when it cannot be read.
long residentBytes()
{
    std::FILE *statm = std::fopen("/proc/self/statm", "re");
    if (!statm)
        return -1;
    long size = 0;
    long resident = -1;
    const bool read = std::fscanf(statm, "%ld %ld", &size, &resident) == 2;
    std::fclose(statm);
    return read ? resident * sysconf(_SC_PAGESIZE) : -1;
}

long residentAfterLastReturn = 0;

} // namespace

void returnFreedMemory(long slackBytes)
{
#if defined(__GLIBC__)
    const long resident = residentBytes();
    if (resident >= 0 && resident < residentAfterLastReturn + slackBytes)
        return;
    // Releases the free pages of every arena, not only those at the top of the heap.
    malloc_trim(0);
    residentAfterLastReturn = residentBytes();
#else
    (void)slackBytes;
#endif
}

} // namespace corvane::platform
