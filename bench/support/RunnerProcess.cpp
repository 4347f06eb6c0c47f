/*
 * Runs a runner as a child process, finds its port in its log and its token in its home folder,
 * and hands both to a client whose calls block on an event loop of their own. A call needs a
 * start() that returned true, or a connectTo(), before it. A new connection forgets the project,
 * which the next addAgent() makes again. Memory and processor time are read from /proc by process
 * id, without asking the runner.
 */
#include "RunnerProcess.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace corvane::runner::bench {

bool RunnerProcess::start()
{
    // A start after an earlier run reads the new run's log.
    QObject::disconnect(&m_process, &QProcess::readyRead, nullptr, nullptr);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The token file read below is looked for in this same folder.
    environment.insert(QStringLiteral("CORVANE_HOME"), m_home.path());
    m_process.setProcessEnvironment(environment);
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    // Started as a desktop session starts programs: with 1,024 descriptors unless it raises that.
    m_process.setChildProcessModifier([] {
        rlimit limit{};
        ::getrlimit(RLIMIT_NOFILE, &limit);
        // Only the soft limit changes, so the runner can still raise it as far as the hard limit.
        limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, 1024);
        ::setrlimit(RLIMIT_NOFILE, &limit);
        // Ends with the tool, also when the tool is interrupted.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    });
    // CORVANE_RUNNER names another build to measure, as for the application.
    m_process.start(
        qEnvironmentVariable("CORVANE_RUNNER", QStringLiteral(CORVANE_RUNNER_BINARY)),
        {QStringLiteral("serve"), QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--exit-with-stdin")});
    static const QRegularExpression listening(QStringLiteral(R"(127\.0\.0\.1:(\d+))"));
    quint16 port = 0;
    QString log;
    QElapsedTimer waited;
    waited.start();
    // Short waits let the loop notice a runner that ended early instead of sitting out the 20
    // seconds. The log is gathered whole for the message on failure.
    while (waited.elapsed() < 20000 && m_process.state() != QProcess::NotRunning) {
        m_process.waitForReadyRead(100);
        log += QString::fromUtf8(m_process.readAll());
        if (const QRegularExpressionMatch found = listening.match(log); found.hasMatch()) {
            port = found.captured(1).toUShort();
            break;
        }
    }
    QFile tokenFile(m_home.path() + QStringLiteral("/token"));
    if (port == 0 || !tokenFile.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "the runner did not start:\n%s\n", qPrintable(log));
        return false;
    }
    m_client.connectTo(port, tokenFile.readAll().trimmed(), m_home.path());
    // Its log is not read any more: let it go nowhere rather than fill a pipe.
    m_process.setReadChannel(QProcess::StandardOutput);
    // Connected only after the search: waitForReadyRead() emits readyRead too, so this handler
    // would empty the log before the loop above read it. That is why start() first cuts the
    // connection of an earlier run.
    QObject::connect(&m_process, &QProcess::readyRead, &m_process, [this] { m_process.readAll(); });
    return true;
}

RunnerProcess::~RunnerProcess()
{
    // Done before the members are destroyed, so the runner is ended before its temporary home is
    // removed.
    endProcess(m_process);
}

void endProcess(QProcess &process)
{
    process.terminate();
    // Also false for a process that is not running, where the kill does nothing. The second wait
    // collects a killed process, so the whole takes ten seconds at most.
    if (!process.waitForFinished(5000))
        process.kill();
    process.waitForFinished(5000);
}

void RunnerClient::connectTo(quint16 port, QByteArray token, QString projectPath)
{
    m_port = port;
    m_token = std::move(token);
    m_projectPath = std::move(projectPath);
    // The id came from the runner connected before.
    m_project.clear();
}

// Other events of the thread, timers included, run while this waits, so a caller can be
// re-entered. A failed request or an answer that is not a JSON object gives an empty object.
QJsonObject RunnerClient::call(const QByteArray &method, const QString &path, const QJsonObject &body)
{
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/%2").arg(m_port).arg(path)));
    request.setRawHeader("Authorization", "Bearer " + m_token);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    QNetworkReply *reply = m_network.sendCustomRequest(
        request, method, body.isEmpty() ? QByteArray() : QJsonDocument(body).toJson(QJsonDocument::Compact));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    // Deletion waits for a later pass of the event loop, so the reply can still be read on the
    // next line.
    reply->deleteLater();
    return QJsonDocument::fromJson(reply->readAll()).object();
}

QString RunnerClient::addAgent(const QString &command, const QJsonObject &more)
{
    if (m_project.isEmpty())
        m_project = call("POST", QStringLiteral("api/projects"), {{QStringLiteral("path"), m_projectPath}})
                        .value(QLatin1String("id"))
                        .toString();
    QJsonObject body{{QStringLiteral("kind"), QStringLiteral("cli")},
                     {QStringLiteral("cli"), QStringLiteral("custom")},
                     {QStringLiteral("command"), command},
                     {QStringLiteral("project_id"), m_project}};
    // Inserted last, so a field of `more` replaces a default with the same key.
    for (auto it = more.begin(); it != more.end(); ++it)
        body.insert(it.key(), it.value());
    return call("POST", QStringLiteral("api/agents"), body).value(QLatin1String("id")).toString();
}

QStringList RunnerClient::agentIds()
{
    QStringList ids;
    for (const QJsonValue agent : call("GET", QStringLiteral("api/state")).value(QLatin1String("agents")).toArray())
        ids << agent[QLatin1String("id")].toString();
    return ids;
}

bool RunnerClient::allReady()
{
    const QJsonArray all = call("GET", QStringLiteral("api/state")).value(QLatin1String("agents")).toArray();
    // An empty list counts as ready, so ask once the agents have been added.
    return std::all_of(all.begin(), all.end(), [](const QJsonValue &agent) {
        return agent[QLatin1String("status")].toString() == QLatin1String("ready");
    });
}

QString RunnerClient::agentName(const QString &id)
{
    for (const QJsonValue agent : call("GET", QStringLiteral("api/state")).value(QLatin1String("agents")).toArray())
        if (agent[QLatin1String("id")].toString() == id)
            return agent[QLatin1String("name")].toString();
    return {};
}

QJsonObject cardFrame(int index)
{
    // Square k's shell: first down column k, then along row k.
    const int side = int(std::sqrt(double(index)));
    // Index 4 has side 2 and along 0: column 2, row 0. Index 6 is the corner, column 2, row 2;
    // index 7 has along 3 and turns to column 0, row 2.
    const int along = index - side * side;
    const int column = along <= side ? side : along - side - 1;
    const int row = along <= side ? along : side;
    // Steps of 504 and 344 leave a gap of 24 between cards both ways.
    return {{QStringLiteral("x"), column * 504},
            {QStringLiteral("y"), row * 344},
            {QStringLiteral("w"), 480},
            {QStringLiteral("h"), 320}};
}

double RunnerProcess::residentMiB() const
{
    return residentMiBOf(pid());
}

double residentMiBOf(qint64 pid)
{
    QFile status(pid > 0 ? QStringLiteral("/proc/%1/status").arg(pid) : QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // The figure is in kB: "VmRSS: 51200 kB" gives 50 MiB.
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

double RunnerProcess::cpuSeconds() const
{
    const std::optional<ProcessStat> stat = processStat(pid());
    return stat ? stat->cpuSeconds : -1;
}

std::optional<ProcessStat> processStat(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The fields after the command's closing parenthesis: the parent is the 2nd, utime, stime,
    // cutime and cstime the 12th to 15th.
    const QByteArray line = file.readAll();
    // The last parenthesis counts, since a command's name may hold spaces and parentheses itself.
    // Skipping ") " makes fields[0] the state and fields[1] the parent.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 15)
        return std::nullopt;
    // Times are in clock ticks: at 100 a second, 250 ticks are 2.5 seconds.
    const double tick = double(::sysconf(_SC_CLK_TCK));
    return ProcessStat{fields[1].toLongLong(), (fields[11].toDouble() + fields[12].toDouble()) / tick,
                       (fields[13].toDouble() + fields[14].toDouble()) / tick};
}

double loadAverage()
{
    double load[1] = {0};
    return ::getloadavg(load, 1) == 1 ? load[0] : -1;
}

} // namespace corvane::runner::bench
