// corvane-runner on a full disk and with a damaged state file: nothing it acknowledged may be
// lost. Runs the runner program on a home on a 1 MiB tmpfs of its own (a private mount in a
// user namespace of its own: no root needed where unprivileged user namespaces are allowed,
// as root it works anyway) and prints, for each case, what was acknowledged and what came back.
//   disk_trouble_probe [renames=300]
// Exits 1 when anything acknowledged was lost, 2 when it cannot set up.

#include "RunnerProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

using corvane::runner::bench::endProcess;
using corvane::runner::bench::RunnerClient;

namespace {

constexpr qint64 diskBytes = 1024 * 1024;

bool writeFile(const char *path, const QByteArray &bytes)
{
    const int descriptor = ::open(path, O_WRONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    const bool written = ::write(descriptor, bytes.constData(), size_t(bytes.size())) == bytes.size();
    ::close(descriptor);
    return written;
}

// A mount namespace of this process's own, where `folder` becomes a small tmpfs. Before any
// thread starts: unshare refuses a process with threads.
bool mountSmallDisk(const QByteArray &folder)
{
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
        std::fprintf(stderr, "cannot make a mount namespace: %s\n", std::strerror(errno));
        return false;
    }
    writeFile("/proc/self/setgroups", "deny");
    if (!writeFile("/proc/self/uid_map", QByteArray("0 ") + QByteArray::number(uid) + " 1")
        || !writeFile("/proc/self/gid_map", QByteArray("0 ") + QByteArray::number(gid) + " 1")) {
        std::fprintf(stderr, "cannot map the user into its namespace: %s\n", std::strerror(errno));
        return false;
    }
    const QByteArray options = "size=" + QByteArray::number(diskBytes);
    if (::mount("tmpfs", folder.constData(), "tmpfs", 0, options.constData()) != 0) {
        std::fprintf(stderr, "cannot mount a tmpfs: %s\n", std::strerror(errno));
        return false;
    }
    return true;
}

// Fills the disk of `folder` but for about `spare` bytes.
void fill(const QString &folder, qint64 spare = 0)
{
    QFile filler(folder + QStringLiteral("/filler"));
    filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    const QByteArray block(4096, 'x');
    qint64 written = 0;
    while (filler.write(block) == block.size())
        written += block.size();
    filler.close();
    if (spare > 0)
        filler.resize(std::max<qint64>(0, written - spare));
}

void unfill(const QString &folder)
{
    QFile::remove(folder + QStringLiteral("/filler"));
}

qint64 sizeOf(const QString &path)
{
    return QFileInfo(path).size();
}

// The runner program on a home, as the application starts it.
class Runner {
public:
    explicit Runner(QString home) : m_home(std::move(home)) {}
    ~Runner() { endProcess(m_process); }

    // Starts it; false when it ended or never served (its output is kept in `log`).
    bool start()
    {
        QFile::remove(m_home + QStringLiteral("/token"));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("CORVANE_HOME"), m_home);
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(qEnvironmentVariable("CORVANE_RUNNER", QStringLiteral(CORVANE_RUNNER_BINARY)),
                        {QStringLiteral("serve"), QStringLiteral("--port"), QStringLiteral("0"),
                         QStringLiteral("--exit-with-stdin")});
        static const QRegularExpression listening(QStringLiteral(R"(127\.0\.0\.1:(\d+))"));
        log.clear();
        QElapsedTimer waited;
        waited.start();
        while ((m_process.state() != QProcess::NotRunning || m_process.bytesAvailable() > 0)
               && waited.elapsed() < 20000) {
            m_process.waitForReadyRead(100);
            log += QString::fromUtf8(m_process.readAll());
            if (const QRegularExpressionMatch found = listening.match(log); found.hasMatch()) {
                QFile token(m_home + QStringLiteral("/token"));
                if (!token.open(QIODevice::ReadOnly))
                    return false;
                client.connectTo(found.captured(1).toUShort(), token.readAll().trimmed(), m_home);
                return true;
            }
        }
        return false;
    }

    // Ends it as the application quits: its standard input closed.
    bool quit()
    {
        m_process.closeWriteChannel();
        const bool ended = m_process.waitForFinished(20000);
        log += QString::fromUtf8(m_process.readAll());
        return ended;
    }

    void kill()
    {
        m_process.kill();
        m_process.waitForFinished(20000);
    }

    QJsonArray agents()
    {
        return client.call("GET", QStringLiteral("api/state")).value(QLatin1String("agents")).toArray();
    }

    RunnerClient client;
    QString log;

private:
    QString m_home;
    QProcess m_process;
};

QString nameOf(const QJsonArray &agents, const QString &id)
{
    for (const QJsonValue &agent : agents)
        if (agent[QLatin1String("id")].toString() == id)
            return agent[QLatin1String("name")].toString();
    return {};
}

QString freshHome(const QString &disk, const QString &name)
{
    const QString home = disk + u'/' + name;
    QDir().mkpath(home);
    return home;
}

int lostTotal = 0;

void report(const char *what, int acknowledged, int recovered)
{
    const int lost = acknowledged - recovered;
    lostTotal += std::max(0, lost);
    std::printf("%-68s acknowledged %4d, back after restart %4d, lost %d\n", what, acknowledged, recovered,
                std::max(0, lost));
}

// 1 project and 5 agents; killed; a start and a clean quit on the full disk; then with room.
void smallStateOnAFullDisk(const QString &disk)
{
    const QString home = freshHome(disk, QStringLiteral("small"));
    QStringList agents;
    {
        Runner runner(home);
        if (!runner.start())
            return void(std::printf("the runner did not start:\n%s\n", qPrintable(runner.log)));
        for (int i = 0; i < 5; ++i)
            agents << runner.client.addAgent(QStringLiteral("sleep 600"));
        runner.kill();
    }
    const qint64 state = sizeOf(home + QStringLiteral("/state.json"));
    const qint64 journal = sizeOf(home + QStringLiteral("/state.journal"));
    // Its space would make room for the next token.
    QFile::remove(home + QStringLiteral("/token"));
    fill(disk);
    {
        Runner runner(home);
        const bool started = runner.start();
        if (started)
            runner.quit();
        std::printf("start on the full disk: %s; state.json %lld -> %lld bytes, journal %lld -> %lld bytes\n",
                    started ? "served, then quit" : "refused", qlonglong(state),
                    qlonglong(sizeOf(home + QStringLiteral("/state.json"))), qlonglong(journal),
                    qlonglong(sizeOf(home + QStringLiteral("/state.journal"))));
    }
    unfill(disk);
    Runner runner(home);
    int back = 0;
    if (runner.start()) {
        const QJsonArray now = runner.agents();
        for (const QString &id : agents)
            back += nameOf(now, id).isEmpty() ? 0 : 1;
    }
    report("5 agents, killed, started and quit on a full disk", agents.size(), back);
}

// Renames until the disk is full: each answered 200 must survive the runner's end (a kill -9,
// or a clean quit with the disk still full), and each refused one must leave the name the
// runner shows as it was.
void renamesUntilTheDiskIsFull(const QString &disk, int renames, bool killed)
{
    const QString home = freshHome(disk, killed ? QStringLiteral("renames-killed") : QStringLiteral("renames-quit"));
    QStringList agents;
    QHash<QString, QString> acknowledgedName;
    int acknowledged = 0, refused = 0, shownUnchanged = 0;
    {
        Runner runner(home);
        if (!runner.start())
            return void(std::printf("the runner did not start:\n%s\n", qPrintable(runner.log)));
        for (int i = 0; i < 5; ++i)
            agents << runner.client.addAgent(QStringLiteral("sleep 600"));
        for (const QString &id : agents)
            acknowledgedName[id] = nameOf(runner.agents(), id);
        fill(disk, 16 * 1024);
        for (int i = 0; i < renames; ++i) {
            const QString id = agents[i % agents.size()];
            const QString name = QStringLiteral("nombre %1 ").arg(i) + QString(200, u'n');
            const QJsonObject answer = runner.client.call("PATCH", QStringLiteral("api/agents/") + id,
                                                          {{QStringLiteral("name"), name}});
            if (answer.contains(QLatin1String("error"))) {
                ++refused;
                shownUnchanged += nameOf(runner.agents(), id) == acknowledgedName[id] ? 1 : 0;
            } else {
                ++acknowledged;
                acknowledgedName[id] = name;
            }
        }
        if (killed)
            runner.kill();
        else
            runner.quit();
    }
    unfill(disk);
    Runner runner(home);
    int back = 0;
    if (runner.start()) {
        const QJsonArray now = runner.agents();
        for (const QString &id : agents)
            back += nameOf(now, id) == acknowledgedName[id] ? 1 : 0;
    }
    std::printf("%d renames on a disk filling up: %d answered 200, %d refused (%d of them still showing the name "
                "on disk)\n",
                renames, acknowledged, refused, shownUnchanged);
    report(killed ? "the agents' last acknowledged names, after kill -9"
                  : "the agents' last acknowledged names, after a quit on the full disk",
           agents.size(), back);
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool isRunning(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray fields = stat.readAll();
    const qsizetype state = fields.lastIndexOf(')') + 2;
    return state < fields.size() && fields[state] != 'Z' && fields[state] != 'X';
}

// The pids that the agents' programs noted, one file each, in `folder`.
QList<qint64> notedPids(const QString &folder)
{
    QList<qint64> pids;
    for (const QString &name : QDir(folder).entryList({QStringLiteral("pid-*")}, QDir::Files))
        pids << name.mid(4).toLongLong();
    return pids;
}

// Six agents' programs running, the disk full: renames, new agents, removals and restarts are
// refused, and none of them may start or end a program. Each program notes its pid as the name
// of a file in a folder off the small disk, so a program started shows even when killed at once.
void refusedChangesActOnNothing(const QString &disk)
{
    const QString home = freshHome(disk, QStringLiteral("programs"));
    QTemporaryDir notes;
    const QString command = QStringLiteral("sh -c 'touch %1/pid-$$; exec sleep 1000'").arg(notes.path());
    Runner runner(home);
    if (!runner.start())
        return void(std::printf("the runner did not start:\n%s\n", qPrintable(runner.log)));
    QStringList agents;
    for (int i = 0; i < 6; ++i)
        agents << runner.client.addAgent(command);
    QElapsedTimer waited;
    waited.start();
    while (notedPids(notes.path()).size() < agents.size() && waited.elapsed() < 20000)
        QThread::msleep(50);
    const QList<qint64> before = notedPids(notes.path());
    fill(disk);
    // What each kind of change refused and took; a change taken may start or stop a program.
    int renamesRefused = 0, createsRefused = 0, removalsRefused = 0, restartsRefused = 0;
    const auto refusedCall = [&](const QByteArray &method, const QString &path, const QJsonObject &body = {}) {
        return runner.client.call(method, path, body).contains(QLatin1String("error")) ? 1 : 0;
    };
    for (int i = 0; i < 40; ++i)
        renamesRefused += refusedCall("PATCH", QStringLiteral("api/agents/") + agents[i % agents.size()],
                                      {{QStringLiteral("name"), QStringLiteral("nombre nuevo %1").arg(i)}});
    for (int i = 0; i < 5; ++i)
        createsRefused += runner.client.addAgent(command).isEmpty() ? 1 : 0;
    for (int i = 0; i < 3; ++i)
        removalsRefused += refusedCall("DELETE", QStringLiteral("api/agents/") + agents[i]);
    for (int i = 3; i < 6; ++i)
        restartsRefused += refusedCall("POST", QStringLiteral("api/agents/") + agents[i] + QStringLiteral("/restart"));
    // Time for a program killed, or started, to show.
    QThread::msleep(1500);
    const QList<qint64> after = notedPids(notes.path());
    int stopped = 0;
    for (const qint64 pid : before)
        stopped += isRunning(pid) ? 0 : 1;
    unfill(disk);
    const int started = int(after.size() - before.size());
    const int startsTaken = (5 - createsRefused) + (3 - restartsRefused);
    const int stopsTaken = (3 - removalsRefused) + (3 - restartsRefused);
    std::printf("on the full disk with 6 programs running, refused: renames %d/40, new agents %d/5, removals %d/3, "
                "restarts %d/3; programs started %d (%d by changes taken), stopped %d (%d by changes taken)\n",
                renamesRefused, createsRefused, removalsRefused, restartsRefused, started, startsTaken, stopped,
                stopsTaken);
    // A program started or stopped beyond what the changes taken did counts as one lost.
    lostTotal += std::abs(started - startsTaken) + std::abs(stopped - stopsTaken);
    runner.kill();
    for (const qint64 pid : after)
        ::kill(pid_t(pid), SIGKILL);
}

// A flipped byte in state.json, with three agents only in the journal; then a second damage.
void damagedStateFile(const QString &disk)
{
    const QString home = freshHome(disk, QStringLiteral("damaged"));
    const QString statePath = home + QStringLiteral("/state.json");
    QStringList journalled;
    {
        Runner runner(home);
        if (!runner.start())
            return void(std::printf("the runner did not start:\n%s\n", qPrintable(runner.log)));
        runner.client.addAgent(QStringLiteral("sleep 600"));
        runner.quit();
    }
    {
        Runner runner(home);
        runner.start();
        for (int i = 0; i < 3; ++i)
            journalled << runner.client.addAgent(QStringLiteral("sleep 600"));
        runner.kill();
    }
    int back = 0;
    for (int damage = 0; damage < 2; ++damage) {
        QByteArray bytes = damage == 0 ? contents(statePath) : QByteArray("[]");
        if (damage == 0)
            bytes[0] = char(bytes[0] ^ 0x01);
        QFile state(statePath);
        state.open(QIODevice::WriteOnly | QIODevice::Truncate);
        state.write(bytes);
        state.close();
        Runner runner(home);
        back = 0;
        if (runner.start()) {
            const QJsonArray now = runner.agents();
            for (const QString &id : journalled)
                back += nameOf(now, id).isEmpty() ? 0 : 1;
        }
        runner.kill();
    }
    const int kept = int(QDir(home).entryList({QStringLiteral("state.json.unreadable*")}, QDir::Files).size());
    std::printf("two damaged state files: %d kept aside under names of their own\n", kept);
    report("agents only in the journal, after two damaged state files", journalled.size(), back);
    if (kept != 2)
        ++lostTotal;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir disk;
    if (!disk.isValid() || !mountSmallDisk(QFile::encodeName(disk.path())))
        return 2;
    QCoreApplication app(argc, argv);
    const int renames = argc > 1 ? std::atoi(argv[1]) : 300;
    std::printf("home on a %lld KiB tmpfs\n", qlonglong(diskBytes / 1024));
    smallStateOnAFullDisk(disk.path());
    renamesUntilTheDiskIsFull(disk.path(), renames, true);
    renamesUntilTheDiskIsFull(disk.path(), renames, false);
    refusedChangesActOnNothing(disk.path());
    damagedStateFile(disk.path());
    std::printf("lost in all: %d\n", lostTotal);
    // So that the temporary folder beneath it can go.
    ::umount2(QFile::encodeName(disk.path()).constData(), MNT_DETACH);
    return lostTotal == 0 ? 0 : 1;
}
