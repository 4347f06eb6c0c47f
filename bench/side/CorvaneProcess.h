#pragma once

#include "RunnerProcess.h"

#include <QDir>
#include <QProcess>
#include <QRect>
#include <QString>

namespace corvane::bench {

// The corvane program (this build's, or $CORVANE_APP) as a user starts it, with the runner it
// starts itself (this build's, or $CORVANE_RUNNER), on a fresh home under `root`: its settings,
// runner home and session bus of its own, past the first-run sheets, its window at `geometry`
// of the X display `display`.
class CorvaneProcess {
public:
    CorvaneProcess(const QString &root, const QString &display, const QRect &geometry);
    // Ends the application, and whatever it left running once it had a moment to end it.
    ~CorvaneProcess();

    // Starts it and waits until its runner serves; false (with what it said on standard error)
    // when either does not come up.
    bool start();

    qint64 pid() const { return m_app.processId(); }
    qint64 busPid() const { return m_bus.processId(); }
    // The runner it started; 0 before it did.
    qint64 runnerPid() const;
    // A client of that runner; its agents' project is a folder of the home.
    runner::bench::RunnerClient &runner() { return m_runner; }

    static QString runnerProgram();

private:
    bool startBus(QProcessEnvironment &environment);
    QString tail() const;

    QDir m_root;
    QString m_display;
    QRect m_geometry;
    QProcess m_bus;
    QProcess m_app;
    runner::bench::RunnerClient m_runner;
};

} // namespace corvane::bench
