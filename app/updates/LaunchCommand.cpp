#include "updates/LaunchCommand.h"

#include "updates/Launcher.h"
#include "updates/UpdateSetup.h"
#include "updates/VersionProbe.h"

#include <QEvent>
#include <QFile>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <vector>

#include <unistd.h>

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
    const QByteArray program = QFile::encodeName(plan.program);
    std::vector<char *> arguments{const_cast<char *>(program.constData())};
    for (char **argument = argv + 1; *argument; ++argument)
        arguments.push_back(*argument);
    arguments.push_back(nullptr);
    std::fflush(nullptr);
    ::execv(program.constData(), arguments.data());
    // Only a failed exec comes back here.
    launcher.failedToStart(running);
}

void noteWhenShown(QWidget *window)
{
    if (window && window->windowHandle())
        new ShownWatch(window->windowHandle());
}

} // namespace corvane
