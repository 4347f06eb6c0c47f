#include "link/Engine.h"
#include "link/RunnerError.h"
#include "platform/QuitSignals.h"

#include <QCoreApplication>
#include <QTextStream>
#include <QTimer>

namespace {

// Until the main window exists, the application reports on the terminal where it connected.
QCoro::Task<> connectLocalRunner(corvane::Engine &engine)
{
    QTextStream out(stdout);
    try {
        const corvane::Endpoint endpoint = co_await engine.start();
        out << QStringLiteral("Conectado a %1").arg(endpoint.base().toString()) << Qt::endl;
    } catch (const std::exception &error) {
        out << corvane::userMessage(error) << Qt::endl;
        QCoreApplication::exit(1);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Corvane"));
    corvane::platform::quitOnSignals();

    corvane::Engine engine;
    // From inside the event loop, so that a failure's exit(1) ends it.
    QTimer::singleShot(0, &app, [&engine] { connectLocalRunner(engine); });
    const int status = app.exec();
    engine.stop();
    return status;
}
