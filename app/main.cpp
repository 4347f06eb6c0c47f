#include "platform/QuitSignals.h"
#include "platform/SingleInstance.h"
#include "platform/SoftwareDrawing.h"
#include "platform/Translations.h"
#include "shell/CorvaneApp.h"
#include "shell/DesktopServices.h"
#include "shell/RootView.h"
#include "shell/ShippedApp.h"
#include "store/Store.h"
#include "updates/AppUpdates.h"
#include "updates/InstallCommand.h"
#include "updates/LaunchCommand.h"
#include "updates/UpdateSetup.h"

#include <QApplication>

int main(int argc, char **argv)
{
    if (argc == 2 && qstrcmp(argv[1], "--version") == 0)
        return corvane::printVersion();
    if (argc == 2 && qstrcmp(argv[1], "--install") == 0)
        return corvane::installForUser(argc, argv);
    // An installed version may start the current one in its place, or go back from it.
    corvane::startCurrentVersion(argv);
    corvane::platform::drawWithoutOpenGL();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Corvane"));
    QApplication::setApplicationDisplayName(QStringLiteral("Corvane"));
    QApplication::setApplicationVersion(corvane::currentVersion());
    QApplication::setStyle(QStringLiteral("Fusion"));
    // A second Corvane in this session would start a second runner on the same home: it brings
    // the first forward instead.
    using corvane::platform::SingleInstance;
    const bool successor = qEnvironmentVariableIsSet(SingleInstance::successorVariable);
    qunsetenv(SingleInstance::successorVariable);
    SingleInstance instance;
    if (!instance.claim(successor ? std::chrono::seconds(30) : std::chrono::seconds(0))) {
        qInfo("%s", qPrintable(QCoreApplication::translate("main", "Corvane ya está abierto en esta sesión.")));
        return 0;
    }
    corvane::platform::quitOnSignals();
    corvane::platform::installSpanishQtTexts();
    corvane::platform::useSpanishLocale();

    corvane::Store store(corvane::desktopServices(corvane::builtInUpdateSource()));
    corvane::AppUpdates updates;
    const std::unique_ptr<corvane::CorvaneApp> corvane = corvane::shippedApp(store, updates);
    corvane->start();
    QObject::connect(&instance, &SingleInstance::activated, corvane.get(),
                     [&corvane] { corvane->openWindow(QStringLiteral("main")); });
    // Reaching the window proves that this version starts.
    corvane::noteWhenShown(corvane->mainWindow());
    return app.exec();
}
