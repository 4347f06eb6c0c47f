#include "updates/LaunchCommand.h"

#include "updates/Launcher.h"
#include "updates/UpdateSetup.h"
#include "updates/VersionProbe.h"

#include <QEvent>
#include <QFile>
#include <QWidget>
#include <QWindow>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace corvane {

namespace {

QString runningProgram()
{
    // Before the application object exists, the kernel is the one to ask.
    return QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
}

// Waits for the first exposure of a window, then tells the launcher and goes away.
class ShownWatch : public QObject {
public:
    explicit ShownWatch(QWindow *window) : QObject(window)
    {
        if (window->isExposed())
            reached();
        else
            window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && static_cast<QWindow *>(watched)->isExposed()) {
            watched->removeEventFilter(this);
            reached();
        }
        return false;
    }

private:
    void reached()
    {
        Launcher(Installation::forUser()).reached(runningProgram());
        deleteLater();
    }
};

// The version the launcher started and waits for; a signal meant to end the launcher ends it.
volatile sig_atomic_t g_child = 0;

void passOn(int signal)
{
    if (g_child > 0)
        ::kill(pid_t(g_child), signal);
}

// Runs `program` with this program's arguments and environment until it ends, passing on the
// signals that ask to end; its exit status, or none when it could not be started.
std::optional<int> runToEnd(const QByteArray &program, char **argv)
{
    std::vector<char *> arguments{const_cast<char *>(program.constData())};
    for (char **argument = argv + 1; *argument; ++argument)
        arguments.push_back(*argument);
    arguments.push_back(nullptr);
    std::fflush(nullptr);
    const std::initializer_list<int> ending{SIGINT, SIGTERM, SIGHUP};
    struct sigaction forward = {};
    forward.sa_handler = passOn;
    sigemptyset(&forward.sa_mask);
    forward.sa_flags = SA_RESTART;
    for (const int signal : ending)
        ::sigaction(signal, &forward, nullptr);
    pid_t child = 0;
    std::optional<int> status;
    if (::posix_spawn(&child, program.constData(), nullptr, nullptr, arguments.data(), environ) == 0) {
        g_child = child;
        int raw = 0;
        pid_t waited;
        do {
            waited = ::waitpid(child, &raw, 0);
        } while (waited < 0 && errno == EINTR);
        if (waited == child)
            status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
        else
            status = 1;
        g_child = 0;
    }
    for (const int signal : ending)
        ::signal(signal, SIG_DFL);
    return status;
}

} // namespace

int printVersion()
{
    const QByteArray line = VersionProbe::answerFor(currentVersion(), currentBuild());
    return std::fwrite(line.constData(), 1, size_t(line.size()), stdout) == size_t(line.size()) ? 0 : 1;
}

void startCurrentVersion(char **argv)
{
    const QString running = runningProgram();
    const Launcher launcher(Installation::forUser());
    const Launcher::Plan plan = launcher.plan(running);
    if (plan.kind != Launcher::Plan::Kind::start)
        return;
    // This program waits for the new version rather than making way for it: should the new one
    // end before its window, this one is still here to run in its place, in the same launch.
    const std::optional<int> status = runToEnd(QFile::encodeName(plan.program), argv);
    if (!status)
        return launcher.failedToStart(running);
    if (!launcher.ended(running, plan))
        std::exit(*status);
}

void noteWhenShown(QWidget *window)
{
    if (window && window->windowHandle())
        new ShownWatch(window->windowHandle());
}

} // namespace corvane
