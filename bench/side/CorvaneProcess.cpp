/*
 * Runs the application under a private set of folders and its own session bus, then finds the
 * runner it launched by watching files. start() prepares the folders, settings and environment,
 * brings up the bus, launches the application and polls the runner's log and token until the
 * client in m_runner can be connected. The folder in m_root ties the steps together: the
 * environment points the programs into it, and the log, token and output are read back from it.
 * The client and runnerPid() are of use only after start() has returned true.
 */
#include "CorvaneProcess.h"

#include "ProcessTree.h"
#include "VirtualScreen.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include <csignal>
#include <cstdio>

namespace corvane::bench {

namespace {

constexpr int kStartMs = 60000;

// A file that cannot be opened reads as empty, so start() can poll a log that does not exist yet
// and simply find no match.
QString readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

CorvaneProcess::CorvaneProcess(const QString &root, const QString &display, const QRect &geometry)
    : m_root(root), m_display(display), m_geometry(geometry)
{
}

// Both the environment given to the application and the search in runnerPid() take the path from
// here, so they agree on which program is the runner.
QString CorvaneProcess::runnerProgram()
{
    return qEnvironmentVariable("CORVANE_RUNNER", QStringLiteral(CORVANE_RUNNER_BINARY));
}

bool CorvaneProcess::startBus(QProcessEnvironment &environment)
{
    endWithTool(m_bus);
    m_bus.start(QStringLiteral("dbus-daemon"),
                {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    // The address may come in pieces, so reading goes on until the newline that ends it; each wait
    // lasts at most 10 s. With --nofork the daemon stays the direct child, which keeps busPid()
    // valid.
    QByteArray address;
    while (!address.contains('\n') && m_bus.waitForReadyRead(10000))
        address += m_bus.readAllStandardOutput();
    if (!address.contains('\n')) {
        std::fprintf(stderr, "the session bus did not start\n");
        return false;
    }
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromUtf8(address.trimmed()));
    return true;
}

bool CorvaneProcess::start()
{
    // mkpath also creates m_root itself, so callers may pass a folder that does not exist yet.
    for (const char *folder : {"home", "config/Corvane", "state", "data", "cache", "runtime", "runner", "project"})
        m_root.mkpath(QString::fromLatin1(folder));
    QFile::setPermissions(m_root.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Past the first-run sheets, as after a first day.
    QFile settings(m_root.filePath(QStringLiteral("config/Corvane/Corvane.ini")));
    if (!settings.open(QIODevice::WriteOnly)
        || settings.write("[General]\nwelcomeShown=true\nlayoutGuideShown=true\naccessIntroShown=true\n") < 0)
        return false;
    // Closing flushes the buffered settings to disk before the application starts and reads them.
    settings.close();

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const auto place = [&](const char *variable, const char *folder) {
        environment.insert(QString::fromLatin1(variable), m_root.filePath(QString::fromLatin1(folder)));
    };
    place("HOME", "home");
    place("XDG_CONFIG_HOME", "config");
    place("XDG_STATE_HOME", "state");
    place("XDG_DATA_HOME", "data");
    place("XDG_CACHE_HOME", "cache");
    place("XDG_RUNTIME_DIR", "runtime");
    place("CORVANE_HOME", "runner");
    environment.insert(QStringLiteral("CORVANE_RUNNER"), runnerProgram());
    environment.insert(QStringLiteral("SHELL"), QStringLiteral("/bin/sh"));
    environment.insert(QStringLiteral("DISPLAY"), m_display);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    // An inherited Wayland display could draw clients away from the X display under measurement.
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    if (!startBus(environment))
        return false;

    endWithTool(m_app);
    m_app.setProcessEnvironment(environment);
    m_app.setProcessChannelMode(QProcess::MergedChannels);
    m_app.setStandardOutputFile(m_root.filePath(QStringLiteral("corvane.log")));
    const QRect &g = m_geometry;
    m_app.start(qEnvironmentVariable("CORVANE_APP", QStringLiteral(CORVANE_APP_BINARY)),
                {QStringLiteral("-geometry"),
                 QStringLiteral("%1x%2+%3+%4").arg(g.width()).arg(g.height()).arg(g.x()).arg(g.y())});

    // The runner says where it listens in its log, and writes its token, once it serves.
    static const QRegularExpression listening(QStringLiteral(R"(127\.0\.0\.1:(\d+))"));
    const QString log = m_root.filePath(QStringLiteral("state/corvane/runner.log"));
    const QString token = m_root.filePath(QStringLiteral("runner/token"));
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < kStartMs && m_app.state() != QProcess::NotRunning) {
        const QRegularExpressionMatch found = listening.match(readAll(log));
        if (found.hasMatch() && QFileInfo::exists(token)) {
            m_runner.connectTo(found.captured(1).toUShort(), readAll(token).trimmed().toUtf8(),
                               m_root.filePath(QStringLiteral("project")));
            return true;
        }
        QThread::msleep(100);
    }
    std::fprintf(stderr, "Corvane or its runner did not start:\n%s\n%s\n", qPrintable(tail()),
                 qPrintable(readAll(log)));
    return false;
}

QString CorvaneProcess::tail() const
{
    return readAll(m_root.filePath(QStringLiteral("corvane.log"))).right(4000);
}

qint64 CorvaneProcess::runnerPid() const
{
    // Canonical paths resolve links on both sides, so a runner named through a symbolic link still
    // equals its /proc exe target.
    const QString runner = QFileInfo(runnerProgram()).canonicalFilePath();
    for (const qint64 process : processTree({pid()}, {}))
        if (QFileInfo(QStringLiteral("/proc/%1/exe").arg(process)).canonicalFilePath() == runner)
            return process;
    return 0;
}

CorvaneProcess::~CorvaneProcess()
{
    // Quitting ends the runner, and the runner its agents; what is left after a moment is killed.
    const QList<qint64> started = processTree({pid(), busPid()}, {});
    m_app.terminate();
    if (!m_app.waitForFinished(15000))
        m_app.kill();
    m_app.waitForFinished(5000);
    QThread::msleep(1000);
    // The list was taken before terminating, because processes whose parent has died are adopted
    // elsewhere and could no longer be found from pid(). The bus is left out here and ended last.
    for (const qint64 process : started)
        if (process != pid() && process != busPid() && QFileInfo::exists(QStringLiteral("/proc/%1").arg(process)))
            ::kill(pid_t(process), SIGKILL);
    runner::bench::endProcess(m_bus);
}

} // namespace corvane::bench
