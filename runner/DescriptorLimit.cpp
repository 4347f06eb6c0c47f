/*
 * Raises the soft limit on open descriptors for this process and keeps the earlier one in two
 * globals, so that a forked child can put it back.
 */
#include "runner/DescriptorLimit.h"

#include <sys/resource.h>

namespace corvane::runner {

namespace {

rlimit g_original{};
bool g_raised = false;

} // namespace

void DescriptorLimit::raise()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == limit.rlim_max)
        return;
    const rlimit original = limit;
    limit.rlim_cur = limit.rlim_max;
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0)
        return;
    // Stored only after setrlimit() succeeded; otherwise restoreInChild() has nothing to undo.
    g_original = original;
    g_raised = true;
}

std::uint64_t DescriptorLimit::current()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return UINT64_MAX;
    return limit.rlim_cur;
}

void DescriptorLimit::restoreInChild()
{
    if (g_raised)
        ::setrlimit(RLIMIT_NOFILE, &g_original);
}

} // namespace corvane::runner
