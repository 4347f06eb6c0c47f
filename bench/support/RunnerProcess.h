#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

namespace corvane::runner::bench {

// An authorised client of a runner serving on 127.0.0.1, as the timed tools talk to it.
class RunnerClient {
public:
    // Talks to the runner on `port` with `token`; its agents' project is the folder `projectPath`.
    void connectTo(quint16 port, QByteArray token, QString projectPath);

    quint16 port() const { return m_port; }
    const QByteArray &token() const { return m_token; }

    // An authorised JSON request, waited for; the reply's object.
    QJsonObject call(const QByteArray &method, const QString &path, const QJsonObject &body = {});
    // A project on the project folder and a command-line agent running `command` in it, with the
    // fields of `more` (its frame, say); its id.
    QString addAgent(const QString &command, const QJsonObject &more = {});
    // The ids of the runner's agents, whether every one of them reads as ready, and the name of
    // the agent `id` (empty when there is none).
    QStringList agentIds();
    bool allReady();
    QString agentName(const QString &id);

private:
    QNetworkAccessManager m_network;
    quint16 m_port = 0;
    QByteArray m_token;
    QString m_projectPath;
    QString m_project;
};

// The corvane-runner program (this build's, or $CORVANE_RUNNER) on a fresh home, served on a
// free port, for the timed tools that watch it from outside as a client would. Like the
// application's, it ends when its standard input closes.
class RunnerProcess {
public:
    // Starts it and waits until it serves; false (with a line on standard error) when it does not.
    // Once it has ended, starts it again on the same home.
    bool start();
    ~RunnerProcess();

    // Closes its standard input, as the application does when it ends.
    void closeInput() { m_process.closeWriteChannel(); }
    // Waits up to `ms` for it to end; whether it did.
    bool waitForEnd(int ms) { return m_process.waitForFinished(ms); }

    quint16 port() const { return m_client.port(); }
    const QByteArray &token() const { return m_client.token(); }
    QString home() const { return m_home.path(); }
    qint64 pid() const { return m_process.processId(); }

    // See RunnerClient; the agents' project is the home folder.
    QJsonObject call(const QByteArray &method, const QString &path, const QJsonObject &body = {})
    {
        return m_client.call(method, path, body);
    }
    QString addAgent(const QString &command, const QJsonObject &more = {}) { return m_client.addAgent(command, more); }
    RunnerClient &client() { return m_client; }

    // Resident memory in MiB, and processor time used so far in seconds, from /proc.
    double residentMiB() const;
    double cpuSeconds() const;

private:
    QTemporaryDir m_home;
    QProcess m_process;
    RunnerClient m_client;
};

// The frame of card `index` (from 0) of a board that grows as a square: small cards, so a board
// of twenty fitted on a screen shows their terminals, where any first n of them fill a square of
// about √n a side, and one added never moves those before it.
QJsonObject cardFrame(int index);

// Asks `process` to end, and kills it when it has not within five seconds.
void endProcess(QProcess &process);

// The resident memory in MiB of the process `pid` (this one for 0), from /proc.
double residentMiBOf(qint64 pid);

// What /proc/<pid>/stat tells of a process: its parent, and the processor time in seconds, user
// and system, that it used so far and that its ended children it waited for used.
struct ProcessStat {
    qint64 parent = 0;
    double cpuSeconds = 0;
    double childrenCpuSeconds = 0;
};
// Nothing when the process is gone.
std::optional<ProcessStat> processStat(qint64 pid);

// The machine's load average over the last minute, for the figures' context.
double loadAverage();

} // namespace corvane::runner::bench
