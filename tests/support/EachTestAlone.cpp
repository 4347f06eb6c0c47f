/*
 * Runs the selected tests one by one, each in a forked child, and sums up their results. The
 * filter and the framework's registry give the list of names; for each name the parent makes an
 * in-memory file, forks a child that writes into it, waits for the child's end or the time limit,
 * and reads the file back. A test's verdict comes from its exit status, and whether it was skipped
 * from its text. The parent runs no test itself, so a crash in one leaves the loop going.
 */
#include "support/EachTestAlone.h"

#include <gtest/gtest.h>

#include <fnmatch.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace corvane::test {

namespace {

// Whether `name` matches one of the test framework's patterns, "a*:b?" (':' separates them).
bool matchesAny(const std::string &name, const std::string &patterns)
{
    std::size_t start = 0;
    while (start <= patterns.size()) {
        // The last pattern has no ':' after it, so its end is the text's length. "a*:b?" gives
        // "a*" from 0 to 2, then "b?" from 3 to 5; start becomes 6, past the length 5, and the
        // loop ends.
        const std::size_t end = std::min(patterns.find(':', start), patterns.size());
        const std::string pattern = patterns.substr(start, end - start);
        // An empty pattern matches nothing, so an empty negative part excludes no test. Without
        // flags, '*' also crosses the '/' in the names of parametrised tests.
        if (!pattern.empty() && fnmatch(pattern.c_str(), name.c_str(), 0) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

// The tests the filter selects, "positive patterns-negative patterns", read as the framework
// reads it.
std::vector<std::string> selectedTests()
{
    const std::string filter = GTEST_FLAG_GET(filter);
    const std::size_t dash = filter.find('-');
    // "Foo.*-Foo.Bar" splits into "Foo.*" and "Foo.Bar". A filter such as "-Slow*" leaves this
    // part empty, which stands for every test.
    std::string positive = filter.substr(0, dash);
    if (positive.empty())
        positive = "*";
    const std::string negative = dash == std::string::npos ? std::string() : filter.substr(dash + 1);
    const bool disabledToo = GTEST_FLAG_GET(also_run_disabled_tests);
    std::vector<std::string> names;
    const ::testing::UnitTest &unit = *::testing::UnitTest::GetInstance();
    for (int i = 0; i < unit.total_test_suite_count(); ++i) {
        const ::testing::TestSuite &suite = *unit.GetTestSuite(i);
        for (int j = 0; j < suite.total_test_count(); ++j) {
            const std::string name = std::string(suite.name()) + '.' + suite.GetTestInfo(j)->name();
            // The mark can open the suite's name or, after the dot, the test's own.
            const bool disabled = name.starts_with("DISABLED_") || name.find(".DISABLED_") != std::string::npos;
            if ((!disabled || disabledToo) && matchesAny(name, positive) && !matchesAny(name, negative))
                names.push_back(name);
        }
    }
    return names;
}

struct Outcome {
    bool passed = false;
    bool timedOut = false;
};

// Runs the one test `name` in a child process whose output goes to `output`.
Outcome runAlone(const std::string &name, const std::function<int()> &run, std::chrono::seconds timeLimit, int output)
{
    // The child inherits a copy of the unwritten stdio buffers and would print them a second time
    // when it exits.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) {
        std::perror("fork");
        return {};
    }
    if (child == 0) {
        // A group of its own, so that the program can end whatever the test leaves running.
        setpgid(0, 0);
        // Both streams share one file offset, so their texts follow each other in the order
        // written instead of overwriting one another.
        dup2(output, STDOUT_FILENO);
        dup2(output, STDERR_FILENO);
        // The full name as filter leaves run() this one test. The child must exit here: by
        // returning it would carry on with the parent's loop.
        GTEST_FLAG_SET(filter, name);
        std::exit(run());
    }
    // Set on both sides of the fork, since either process may run first and the group must exist
    // before the parent signals it.
    setpgid(child, child);
    // The descriptor becomes readable when the child ends, so one poll waits for both the end and
    // the time limit.
    const int ending = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
    pollfd watch{ending, POLLIN, 0};
    const int milliseconds = static_cast<int>(std::chrono::milliseconds(timeLimit).count());
    int ready = 0;
    do
        ready = poll(&watch, 1, milliseconds);
    while (ready < 0 && errno == EINTR);
    close(ending);
    const bool timedOut = ready == 0;
    if (timedOut)
        kill(-child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    // Helpers the test started and did not stop must not outlive it into the next test.
    kill(-child, SIGKILL);
    // A test killed by a signal has no exit status, so it counts as failed just like one that
    // returns another value than 0.
    return {!timedOut && WIFEXITED(status) && WEXITSTATUS(status) == 0, timedOut};
}

// What the test printed.
std::string printed(int output)
{
    std::string text;
    // The child's writes moved the offset shared with this descriptor to the end.
    lseek(output, 0, SEEK_SET);
    char buffer[65536];
    ssize_t length = 0;
    while ((length = read(output, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(length));
    return text;
}

} // namespace

bool selectsSeveralTests()
{
    return selectedTests().size() > 1;
}

int runEachTestAlone(const std::function<int()> &run, std::chrono::seconds timeLimit)
{
    const std::vector<std::string> names = selectedTests();
    std::vector<std::string> failed, skipped;
    for (const std::string &name : names) {
        // Unlike a pipe, a file in memory does not fill up and block the child while the parent
        // waits without reading.
        const int output = memfd_create("test-output", MFD_CLOEXEC);
        const Outcome outcome = runAlone(name, run, timeLimit, output);
        const std::string text = printed(output);
        close(output);
        if (!outcome.passed) {
            failed.push_back(name);
            std::printf("[  FAILED  ] %s%s\n", name.c_str(), outcome.timedOut ? " (ended at its time limit)" : "");
            std::fwrite(text.data(), 1, text.size(), stdout);
            std::fflush(stdout);
        } else if (text.find("[  SKIPPED ]") != std::string::npos) {
            // A skipped test exits with 0 like a passed one; only the mark in its text tells them
            // apart.
            skipped.push_back(name);
        }
    }
    // Passed tests are what remains: of 10 with 2 failed and 1 skipped, 7 passed.
    std::printf("[==========] %zu tests, each in a process of its own: %zu passed, %zu skipped, %zu failed\n",
                names.size(), names.size() - failed.size() - skipped.size(), skipped.size(), failed.size());
    for (const std::string &name : skipped)
        std::printf("[  SKIPPED ] %s\n", name.c_str());
    for (const std::string &name : failed)
        std::printf("[  FAILED  ] %s\n", name.c_str());
    return failed.empty() ? 0 : 1;
}

} // namespace corvane::test
