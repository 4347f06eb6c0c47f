#pragma once

#include <QString>

namespace corvane::runner {

// The runner's hold on its home for its whole life: two runners on one home would each write
// their own token and state over the other's. An advisory lock (flock) on a file in the home,
// which the kernel lets go however the runner ends; the file itself stays.
class HomeLock {
public:
    enum class Outcome { held, taken, failed };

    // The exit status of a runner whose home another runner holds.
    static constexpr int takenExitCode = 3;

    explicit HomeLock(const QString &file);
    ~HomeLock();
    HomeLock(const HomeLock &) = delete;
    HomeLock &operator=(const HomeLock &) = delete;

    Outcome outcome() const { return m_outcome; }
    // Why the lock could not be taken, when it failed.
    const QString &error() const { return m_error; }

private:
    int m_descriptor = -1;
    Outcome m_outcome = Outcome::failed;
    QString m_error;
};

} // namespace corvane::runner
