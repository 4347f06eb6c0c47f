#include "runner/OutputLog.h"

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane::runner {

void holdOutputLog()
{
    struct stat output = {};
    if (::fstat(STDOUT_FILENO, &output) != 0 || !S_ISREG(output.st_mode))
        return;
    // Not waited for: the application holds its exclusive lock only for the moment it empties
    // the log, before the runner starts.
    ::flock(STDOUT_FILENO, LOCK_SH | LOCK_NB);
}

} // namespace corvane::runner
