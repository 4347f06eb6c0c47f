/*
 * Finds the user's shell and asks it, as an interactive login shell, for its PATH. The shell runs
 * as a child process that is awaited rather than blocked on, under a watchdog that goes from a
 * terminate request to a kill. Whatever it printed before it ended is then searched for the PATH
 * line.
 */
#include "link/LoginShell.h"

#include "link/ProcessStart.h"

#include <QProcess>
#include <QStringDecoder>

#include <QCoroProcess>

#include <pwd.h>
#include <unistd.h>

namespace corvane {

namespace {

// The leading line feed puts the PATH on a line of its own after anything a profile printed.
const QString printPathCommand = QStringLiteral(R"(printf '\n%s\n' "$PATH")");

std::optional<QString> lastPathLine(const QByteArray &output)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(output);
    if (utf8.hasError())
        return std::nullopt;
    // Empty parts are skipped, so "Hi", a line feed, "/usr/bin:/bin" and a line feed give two
    // lines, the last being the PATH. With an empty PATH the last line would be the greeting,
    // which the test for "/" turns away.
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lines.isEmpty() || !lines.last().contains(QLatin1Char('/')))
        return std::nullopt;
    return lines.last();
}

} // namespace

QString LoginShell::program(const QProcessEnvironment &environment)
{
    const QString shell = environment.value(QStringLiteral("SHELL"));
    if (!shell.isEmpty())
        return shell;
    if (const passwd *entry = getpwuid(getuid()); entry && entry->pw_shell && *entry->pw_shell)
        return QString::fromLocal8Bit(entry->pw_shell);
    return QStringLiteral("/bin/sh");
}

QCoro::Task<std::optional<QString>> LoginShell::path(QString shell)
{
    // `shell` goes by value into the coroutine, whose frame keeps it while the task is suspended.
    return path(std::move(shell), Timing());
}

QCoro::Task<std::optional<QString>> LoginShell::path(QString shell, Timing timing)
{
    QProcess process;
    process.setProgram(shell);
    process.setArguments({QStringLiteral("-ilc"), printPathCommand});
    // Reading from the null device gives a profile that asks for input an end of file instead of a
    // wait.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start();
    if (!co_await started(process))
        co_return std::nullopt;

    // With the default timing the three waits add up to at most about 6 seconds. A shell that ends
    // after the terminate request still has its output read.
    if (!co_await qCoro(process).waitForFinished(timing.watchdog)) {
        process.terminate();
        if (!co_await qCoro(process).waitForFinished(timing.killDelay)) {
            // It ignored the request: keep the application's own PATH.
            process.kill();
            // Waits for the killed process here, because the QProcess destructor would otherwise
            // block the thread until it is gone.
            co_await qCoro(process).waitForFinished(timing.killDelay);
            co_return std::nullopt;
        }
    }
    co_return lastPathLine(process.readAllStandardOutput());
}

} // namespace corvane
