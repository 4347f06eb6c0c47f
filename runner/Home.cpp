/*
 * Settles the runner's directory and builds paths inside it. The constructor creates it, parents
 * included, and applies mode 0700 even to one that already existed; file() only joins names, while
 * folder() also creates the directory.
 */
#include "runner/Home.h"

#include <QDir>

#include <sys/stat.h>

namespace corvane::runner {

Home::Home(QString path) : m_path(std::move(path))
{
    QDir().mkpath(m_path);
    ::chmod(QFile::encodeName(m_path).constData(), 0700);
}

QString Home::defaultPath()
{
    const QString fromEnvironment = qEnvironmentVariable("CORVANE_HOME");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return QDir::homePath() + QStringLiteral("/.corvane");
}

QString Home::file(const QString &name) const
{
    return m_path + u'/' + name;
}

QString Home::folder(const QString &name) const
{
    const QString path = file(name);
    QDir().mkpath(path);
    return path;
}

} // namespace corvane::runner
