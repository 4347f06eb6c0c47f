#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QTemporaryDir>

namespace corvane::runner::bench {

// The corvane-runner program (this build's, or $CORVANE_RUNNER) on a fresh home, served on a
// free port, for the timed tools that watch it from outside as a client would.
class RunnerProcess {
public:
    // Starts it and waits until it serves; false (with a line on standard error) when it does not.
    bool start();
    ~RunnerProcess();

    quint16 port() const { return m_port; }
    const QByteArray &token() const { return m_token; }
    QString home() const { return m_home.path(); }
    qint64 pid() const { return m_process.processId(); }

    // An authorised JSON request, waited for; the reply's object.
    QJsonObject call(const QByteArray &method, const QString &path, const QJsonObject &body = {});
    // A project on the home folder and a command-line agent running `command` in it, with the
    // fields of `more` (its frame, say); its id.
    QString addAgent(const QString &command, const QJsonObject &more = {});

    // Resident memory in MiB, and processor time used so far in seconds, from /proc.
    double residentMiB() const;
    double cpuSeconds() const;

private:
    QTemporaryDir m_home;
    QProcess m_process;
    QNetworkAccessManager m_network;
    quint16 m_port = 0;
    QByteArray m_token;
    QString m_project;
};

// The resident memory in MiB of the process `pid` (this one for 0), from /proc.
double residentMiBOf(qint64 pid);

// The machine's load average over the last minute, for the figures' context.
double loadAverage();

} // namespace corvane::runner::bench
