/*
 * Runs a program with `--version`, collects what it prints and reports one outcome through
 * finished(). The process signals and a single timer all lead to end(), where the first caller
 * wins and later ones are ignored. A probe serves for one run, as m_late and m_done are never
 * reset.
 */
#include "updates/VersionProbe.h"

namespace corvane {

namespace {

// More than any version line; a build that prints on and on is not listened to.
constexpr qsizetype outputLimit = 4096;

} // namespace

VersionProbe::VersionProbe(QString program, QString version, Timing timing, QObject *parent)
    : QObject(parent), m_program(std::move(program)), m_version(std::move(version)), m_timing(timing)
{
    m_timer.setSingleShot(true);
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    // A program that reads its input meets the end of file at once instead of waiting.
    m_process.setStandardInputFile(QProcess::nullDevice());
    m_process.setStandardErrorFile(QProcess::nullDevice());
    connect(&m_process, &QProcess::readyReadStandardOutput, this, [this] {
        m_output += m_process.readAllStandardOutput();
        // Output past the limit is still read and then dropped, so what is kept stays bounded.
        if (m_output.size() > outputLimit)
            m_output.truncate(outputLimit);
    });
    // Only a failed start is handled here, because QProcess sends no finished() for it; a crash
    // does arrive there.
    connect(&m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            end(Outcome::failed, QStringLiteral("it does not start: ") + m_process.errorString());
    });
    connect(&m_process, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
        m_output += m_process.readAllStandardOutput();
        // Tested before the exit status, so a program ended by terminate() is reported as late,
        // not as crashed. Even a right answer within the grace time counts as failed.
        if (m_late)
            return end(Outcome::failed, QStringLiteral("`--version` did not answer in time"));
        if (status != QProcess::NormalExit || code != 0)
            return end(Outcome::failed, QStringLiteral("`--version` ended with %1").arg(code));
        // "Corvane 1.2.0 (abc)" gives three words, of which the first two are compared and the
        // build is ignored. value() yields an empty array for a missing word.
        const QList<QByteArray> words = m_output.left(m_output.indexOf('\n')).trimmed().split(' ');
        if (words.value(0) == "Corvane" && words.value(1) == m_version.toUtf8())
            return end(Outcome::answered, {});
        end(Outcome::otherVersion, QStringLiteral("`--version` names another build"));
    });
    connect(&m_timer, &QTimer::timeout, this, &VersionProbe::giveUp);
}

VersionProbe::~VersionProbe()
{
    // Never leave the build running behind; a kill ends it at once.
    m_process.disconnect(this);
    // With the signals disconnected above, the end caused by this kill no longer reaches the
    // handlers of an object being destroyed.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(int(m_timing.grace.count()));
    }
}

QByteArray VersionProbe::answerFor(const QString &version, const QString &build)
{
    // The finished handler compares the first two words of this line, so the two must change
    // together.
    return "Corvane " + version.toUtf8() + " (" + build.toUtf8() + ")\n";
}

void VersionProbe::start()
{
    // Started before the process, so that end() finds the timer running and stops it even if the
    // start fails at once.
    m_timer.start(m_timing.answer);
    m_process.start(m_program, {QStringLiteral("--version")});
}

void VersionProbe::giveUp()
{
    if (m_done)
        return;
    // True only at the first timeout with the program still running. By default terminate() comes
    // after 5 seconds and the kill 2 seconds later.
    if (m_process.state() != QProcess::NotRunning && !std::exchange(m_late, true)) {
        // First a polite request, then the end.
        m_process.terminate();
        m_timer.start(m_timing.grace);
        return;
    }
    m_process.kill();
    end(Outcome::failed, QStringLiteral("`--version` did not answer in time"));
}

void VersionProbe::end(Outcome outcome, const QString &detail)
{
    // The flag is set before the signal goes out, so a call that comes back in from a slot does
    // nothing.
    if (std::exchange(m_done, true))
        return;
    m_timer.stop();
    emit finished(outcome, detail);
}

} // namespace corvane
