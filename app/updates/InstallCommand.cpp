/*
 * Hands Installation::install the folder the running executable lies in, this program's version
 * and the user's applications folder, then turns the result into one line on stdout and exit code
 * 0 or 1.
 */
#include "updates/InstallCommand.h"

#include "updates/Installation.h"
#include "updates/UpdateSetup.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTextStream>

namespace corvane {

int installForUser(int argc, char **argv)
{
    // applicationDirPath() needs a live application object, so this one is created before anything
    // else.
    QCoreApplication app(argc, argv);
    const Installation installation = Installation::forUser();
    const QString applications = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    QTextStream out(stdout);
    if (!installation.install(QCoreApplication::applicationDirPath(), currentVersion(), applications)) {
        out << QCoreApplication::translate("corvane::InstallCommand", "No se pudo instalar Corvane en %1.\n")
                   .arg(installation.root());
        return 1;
    }
    out << QCoreApplication::translate("corvane::InstallCommand", "Corvane %1 quedó instalada en %2.\n")
               .arg(currentVersion(), installation.currentFolder());
    return 0;
}

} // namespace corvane
