/*
 * Builds a fresh directory tree under the system's temporary folder and points environment
 * variables into it, so the object must exist before other code reads them; the destructor deletes
 * the tree but leaves the variables set.
 */
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QtGlobal>

#include <cstdlib>
#include <stdexcept>

namespace corvane::test {

namespace {
// Empty until a constructor runs; a second instance would overwrite it.
QString g_home;
}

TestEnvironment::TestEnvironment()
{
    QByteArray pattern = QDir::tempPath().toUtf8() + "/corvane-test-XXXXXX";
    // Replaces the X's inside the array's own buffer, so afterwards the pattern holds the created
    // path.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary home for the test");
    m_root = QString::fromUtf8(pattern);
    // Must name the same folder as HOME below.
    g_home = m_root + "/home";

    const auto place = [this](const char *variable, const QString &relative) {
        const QString path = m_root + '/' + relative;
        QDir().mkpath(path);
        qputenv(variable, path.toUtf8());
    };
    place("HOME", "home");
    place("CORVANE_HOME", "home/.corvane");
    place("XDG_CONFIG_HOME", "home/.config");
    place("XDG_DATA_HOME", "home/.local/share");
    place("XDG_STATE_HOME", "home/.local/state");
    place("XDG_CACHE_HOME", "home/.cache");
    // Qt wants the runtime folder its owner's alone, and names it on every run when it is missing.
    place("XDG_RUNTIME_DIR", "runtime");
    QFile::setPermissions(m_root + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TestEnvironment::~TestEnvironment()
{
    QDir(m_root).removeRecursively();
}

QString TestEnvironment::home()
{
    return g_home;
}

} // namespace corvane::test
