// A walk whose window crashes tells its story before the process ends.
#include "support/walk/CrashReport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace corvane::test {
namespace {

// What a child forked now writes to its standard error before it dies of `signal`, and how it ended.
std::pair<std::string, int> dyingWords(int signal)
{
    int pipe[2];
    EXPECT_EQ(::pipe(pipe), 0);
    const pid_t child = fork();
    if (child == 0) {
        ::dup2(pipe[1], STDERR_FILENO);
        ::raise(signal);
        ::_exit(0);
    }
    ::close(pipe[1]);
    std::string words;
    char buffer[4096];
    ssize_t read = 0;
    while ((read = ::read(pipe[0], buffer, sizeof buffer)) > 0)
        words.append(buffer, std::size_t(read));
    ::close(pipe[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return {words, status};
}

TEST(CrashReport, ACrashTellsTheStoryAndTheLogsEndsThenEndsAsTheCrashWould)
{
    QTemporaryDir folder;
    const QString log = folder.filePath(QStringLiteral("requests.log"));
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    for (int line = 0; line < 500; ++line)
        file.write(QStringLiteral("10:00:00.000 PATCH /api/agents/a%1 {\"name\":\"Ñandú\"}\n").arg(line).toUtf8());
    file.close();

    {
        CrashReport report({log});
        report.tell(QStringLiteral("The walk from seed 7, after 2 steps:\n  1. right-click «Βήτα»\n"));
        for (const int signal : {SIGABRT, SIGSEGV}) {
            const auto [words, status] = dyingWords(signal);
            EXPECT_NE(words.find("right-click «Βήτα»"), std::string::npos) << words;
            // The log's end, from a whole line on.
            EXPECT_NE(words.find("/api/agents/a499"), std::string::npos) << words;
            EXPECT_EQ(words.find("/api/agents/a0 "), std::string::npos);
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        }
    }
    // Once the walk is over, a crash is no walk's.
    EXPECT_EQ(dyingWords(SIGABRT).first, "");
}

} // namespace
} // namespace corvane::test
