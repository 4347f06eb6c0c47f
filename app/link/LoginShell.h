#pragma once

#include <QProcessEnvironment>
#include <QString>

#include <QCoroTask>

#include <chrono>
#include <optional>

namespace corvane {

// The PATH of the user's interactive login shell. A desktop session's PATH usually lacks what
// shell profiles add (version managers, ~/.local/bin), and agents need those tools.
struct LoginShell {
    struct Timing {
        // A profile that waits for input or hangs must not hold up the start for long.
        std::chrono::milliseconds watchdog = std::chrono::seconds(4);
        // After the terminate request, how long before the shell is killed outright.
        std::chrono::milliseconds killDelay = std::chrono::seconds(1);
    };

    // SHELL in `environment`, else the user's shell from the password database, else /bin/sh.
    static QString program(const QProcessEnvironment &environment);

    // Runs `shell -ilc 'printf '\n%s\n' "$PATH"'` and returns the last non-empty line of its
    // output when that line contains a "/" (greetings and prompts come before it). Nothing when
    // the shell cannot start, its output is not UTF-8, or it had to be killed.
    static QCoro::Task<std::optional<QString>> path(QString shell, Timing timing);
    static QCoro::Task<std::optional<QString>> path(QString shell);
};

} // namespace corvane
