#include "link/Engine.h"
#include "platform/QuitSignals.h"
#include "store/Store.h"
#include "ui/Observation.h"

#include <QCoreApplication>
#include <QTextStream>
#include <QTimer>

namespace {

using corvane::Phase;

// Until the main window exists, the application reports on the terminal how its
// connection goes; a failed connection ends it with status 1.
void reportPhase(corvane::Store &store)
{
    static std::optional<Phase> shown;
    const Phase phase = store.phase.get();
    if (phase == shown)
        return;
    shown = phase;
    QTextStream out(stdout);
    switch (phase.kind()) {
    case Phase::Kind::connecting:
        out << QStringLiteral("Conectando con %1…").arg(store.connectionName()) << Qt::endl;
        break;
    case Phase::Kind::ready:
        out << QStringLiteral("Conectado a %1").arg(store.endpoint.get() ? store.endpoint.get()->base().toString()
                                                                           : store.connectionName())
            << Qt::endl;
        break;
    case Phase::Kind::reconnecting:
        out << QStringLiteral("Reconectando…") << Qt::endl;
        break;
    case Phase::Kind::failed:
        out << phase.message() << Qt::endl;
        QCoreApplication::exit(1);
        break;
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Corvane"));
    corvane::platform::quitOnSignals();

    corvane::Store &store = corvane::Store::shared();
    corvane::UpdateTracker phaseReport;
    phaseReport.setUpdate([&store] { reportPhase(store); });
    phaseReport.track();
    // From inside the event loop, so that a failure's exit(1) ends it.
    QTimer::singleShot(0, &app, [&store] { store.connect(); });
    const int status = app.exec();
    store.services().engine->stop();
    return status;
}
