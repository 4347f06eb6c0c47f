/*
 * Keeps a text and up to four log paths in static storage, and writes them to standard error when
 * a fatal signal or the address sanitizer ends the process. The constructor stores the paths
 * before it installs the handlers, tell() replaces the text while they stand, and the destructor
 * puts the earlier handlers back. All of this state is one per process, so only one report may
 * live at a time.
 */
#include "support/walk/CrashReport.h"

#include <QByteArray>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CORVANE_CRASH_REPORT_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define CORVANE_CRASH_REPORT_ASAN 1
#endif
#ifdef CORVANE_CRASH_REPORT_ASAN
#include <sanitizer/common_interface_defs.h>
#endif

namespace corvane::test {

namespace {

// Everything the handler reads is set beforehand: in a dying process it may only write what is
// already there, with the system's own calls.
std::array<char, 1 << 18> story;
volatile sig_atomic_t storyLength = 0;
std::array<std::array<char, 4096>, 4> logPaths;
volatile sig_atomic_t logCount = 0;

constexpr std::array fatalSignals{SIGSEGV, SIGABRT, SIGBUS, SIGILL, SIGFPE};
std::array<struct sigaction, fatalSignals.size()> previous;

void writeAll(const char *data, std::size_t length)
{
    // One write may take fewer bytes than asked, so the loop goes on from where the last one
    // stopped.
    while (length > 0) {
        const ssize_t written = ::write(STDERR_FILENO, data, length);
        if (written <= 0)
            return;
        data += written;
        length -= std::size_t(written);
    }
}

void writeText(const char *text)
{
    writeAll(text, std::strlen(text));
}

// The last few thousand bytes of the file, from the first line that starts among them.
void writeEnd(const char *path)
{
    // A log that cannot be opened leaves its heading with nothing under it, and the next log still
    // gets its turn.
    const int file = ::open(path, O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return;
    std::array<char, 4096> end;
    const off_t size = ::lseek(file, 0, SEEK_END);
    // A file of 10000 bytes is read from 5904, one of 1000 bytes from its start.
    const off_t from = std::max<off_t>(0, size - off_t(end.size()));
    ::lseek(file, from, SEEK_SET);
    const ssize_t read = ::read(file, end.data(), end.size());
    ::close(file);
    if (read <= 0)
        return;
    const char *start = end.data();
    const char *stop = end.data() + read;
    // A read from the middle probably begins inside a line, so everything through the first
    // newline is skipped; with no newline, nothing is written.
    if (from > 0)
        start = std::min(stop, std::find(start, stop, '\n') + 1);
    writeAll(start, std::size_t(stop - start));
}

void tellTheStory()
{
    writeText("\n==== The window crashed during the walk. ====\n");
    writeAll(story.data(), std::size_t(storyLength));
    for (int i = 0; i < logCount; ++i) {
        writeText("\nLast lines of ");
        writeText(logPaths[std::size_t(i)].data());
        writeText(":\n");
        writeEnd(logPaths[std::size_t(i)].data());
    }
    writeText("\n");
}

void onFatalSignal(int signal)
{
    tellTheStory();
    // The handler was reset as it ran: the signal now ends the process as it would have.
    ::raise(signal);
}

} // namespace

CrashReport::CrashReport(const QStringList &logs)
{
    logCount = 0;
    for (const QString &log : logs) {
        const QByteArray path = log.toLocal8Bit();
        // A path needs room for its closing null, so 4095 bytes is the longest kept; a longer one
        // is passed over without using up a place.
        if (logCount == int(logPaths.size()) || path.size() >= qsizetype(logPaths[0].size()))
            continue;
        std::memcpy(logPaths[std::size_t(logCount)].data(), path.constData(), std::size_t(path.size()) + 1);
        logCount = logCount + 1;
    }
    storyLength = 0;
    struct sigaction action = {};
    action.sa_handler = onFatalSignal;
    // SA_RESETHAND restores the default action before the handler runs, so the raise there does
    // not come back to it. SA_NODEFER leaves the signal unblocked, so that raise acts at once.
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < fatalSignals.size(); ++i)
        sigaction(fatalSignals[i], &action, &previous[i]);
#ifdef CORVANE_CRASH_REPORT_ASAN
    // An error the sanitizer finds itself, such as a use after free, may end the process without
    // any of fatalSignals.
    __sanitizer_set_death_callback(tellTheStory);
#endif
}

CrashReport::~CrashReport()
{
#ifdef CORVANE_CRASH_REPORT_ASAN
    __sanitizer_set_death_callback(nullptr);
#endif
    for (std::size_t i = 0; i < fatalSignals.size(); ++i)
        sigaction(fatalSignals[i], &previous[i], nullptr);
    storyLength = 0;
}

void CrashReport::tell(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    const qsizetype kept = std::min<qsizetype>(bytes.size(), qsizetype(story.size()));
    // While the bytes are being replaced the length is zero, so a crash during the copy tells no
    // half-written story. Of 300000 bytes the last 262144 are kept, copied from offset 37856.
    storyLength = 0;
    std::memcpy(story.data(), bytes.constData() + bytes.size() - kept, std::size_t(kept));
    storyLength = sig_atomic_t(kept);
}

} // namespace corvane::test
