/*
 * Builds the application's paths as plain strings from the environment, the home directory and the
 * executable's place, without creating or checking them on disk.
 */
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDir>

namespace corvane::platform {

QString Paths::stateDirectory()
{
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    // An unset variable and an empty one both lead to the default.
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/state");
    return base + QStringLiteral("/corvane");
}

QString Paths::runnerLog()
{
    return stateDirectory() + QStringLiteral("/runner.log");
}

QString Paths::bundledRunner()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/corvane-runner");
}

QString Paths::runnerHome(const QProcessEnvironment &environment)
{
    // Only an absent variable leads to the default: one set to nothing is returned empty.
    if (environment.contains(QStringLiteral("CORVANE_HOME")))
        return environment.value(QStringLiteral("CORVANE_HOME"));
    return QDir::homePath() + QStringLiteral("/.corvane");
}

QString Paths::shown(const QString &path)
{
    const QString home = QDir::homePath();
    if (path == home)
        return QStringLiteral("~");
    // The slash keeps a sibling out: with home "/home/u", "/home/u/x" becomes "~/x" but
    // "/home/u2/x" stays whole.
    if (path.startsWith(home + QLatin1Char('/')))
        return QLatin1Char('~') + path.mid(home.size());
    return path;
}

} // namespace corvane::platform
