#pragma once

#include <QObject>
#include <QProcess>
#include <QTimer>

#include <chrono>

namespace corvane {

// Runs a new build's `corvane --version` before it is installed: a build that cannot start on
// this system (a library it needs is missing or too old, it was made for another processor)
// shows it here, not after the switch. The wait is bounded: after `answer` the program is asked
// to end, after `grace` more it is killed.
class VersionProbe : public QObject {
    Q_OBJECT
public:
    enum class Outcome {
        answered, // it ran and named the expected version
        otherVersion, // it ran and named another version
        failed, // it did not start, crashed, ended with an error or did not answer in time
    };
    struct Timing {
        std::chrono::milliseconds answer{5000};
        std::chrono::milliseconds grace{2000};
    };

    VersionProbe(QString program, QString version, Timing timing, QObject *parent = nullptr);
    ~VersionProbe() override;

    void start();

    // The first line `corvane --version` prints: "Corvane <version>", then the build in brackets.
    static QByteArray answerFor(const QString &version, const QString &build);

signals:
    // Once, whatever happens; `detail` says what for the log.
    void finished(VersionProbe::Outcome outcome, const QString &detail);

private:
    void end(Outcome outcome, const QString &detail);
    void giveUp();

    QString m_program;
    QString m_version;
    Timing m_timing;
    QProcess m_process;
    QTimer m_timer;
    QByteArray m_output;
    bool m_late = false; // asked to end for not answering in time
    bool m_done = false;
};

} // namespace corvane
