#pragma once

#include <QString>

namespace corvane::test {

// Gives the test process its own HOME, CORVANE_HOME and XDG directories, so tests
// can run in parallel and never touch the user's files. Removed at exit.
class TestEnvironment {
public:
    TestEnvironment();
    ~TestEnvironment();
    TestEnvironment(const TestEnvironment &) = delete;
    TestEnvironment &operator=(const TestEnvironment &) = delete;

    // The temporary home of this test process.
    static QString home();

private:
    QString m_root;
};

} // namespace corvane::test
