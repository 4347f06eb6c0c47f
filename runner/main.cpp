// corvane-runner: runs the agents in terminals and serves them to Corvane.
//   corvane-runner serve (--port N | --listen-fd N) [--exit-with-stdin]
// Corvane opens the listening socket itself and passes it with --listen-fd, so no other
// program can take the port in between; --port is for running it by hand.

#include "runner/DescriptorLimit.h"
#include "runner/Home.h"
#include "runner/HomeLock.h"
#include "runner/OutputLog.h"
#include "runner/Runner.h"
#include "runner/Server.h"
#include "runner/StopSignals.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>

#include <climits>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

using namespace corvane::runner;

int main(int argc, char **argv)
{
    // Qt's own event loop rather than glib's: with glib, each change of a socket's write
    // notifier (two for every frame of output sent to a watcher) and each hand-over from the
    // terminal readers writes the loop's wake-up descriptor, some three system calls for every
    // line an agent prints. The choice is read as the application object is made, and is not
    // left in the environment the agents inherit.
    const bool loopChosen = qEnvironmentVariableIsSet("QT_NO_GLIB");
    if (!loopChosen)
        qputenv("QT_NO_GLIB", "1");
    QCoreApplication app(argc, argv);
    if (!loopChosen)
        qunsetenv("QT_NO_GLIB");
    QCoreApplication::setApplicationName(QStringLiteral("corvane-runner"));
    QCoreApplication::setApplicationVersion(Runner::version);
    ::signal(SIGPIPE, SIG_IGN);
    quitOnStopSignals();
    holdOutputLog();

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Corre los agentes de Corvane y los sirve en 127.0.0.1."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("serve"), QStringLiteral("Escucha en el puerto dado."));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Puerto de 127.0.0.1."), QStringLiteral("N"));
    const QCommandLineOption listenFd(QStringLiteral("listen-fd"),
                                      QStringLiteral("Socket heredado, ya a la escucha en 127.0.0.1."),
                                      QStringLiteral("N"));
    const QCommandLineOption exitWithStdin(QStringLiteral("exit-with-stdin"),
                                           QStringLiteral("Termina cuando se cierra la entrada estándar."));
    parser.addOptions({port, listenFd, exitWithStdin});
    parser.process(app);

    bool valid = false;
    const bool inherited = parser.isSet(listenFd);
    const uint number = parser.value(inherited ? listenFd : port).toUInt(&valid);
    if (parser.positionalArguments() != QStringList{QStringLiteral("serve")} || parser.isSet(port) == inherited
        || !valid || number > (inherited ? uint(INT_MAX) : 65535u)) {
        qCritical("uso: corvane-runner serve (--port N | --listen-fd N) [--exit-with-stdin]");
        return 2;
    }

    // The inherited socket was left open across exec for this program only: none of the
    // programs it starts from here on (tools it looks for, git, agents) may hold it.
    if (inherited)
        ::fcntl(int(number), F_SETFD, FD_CLOEXEC);

    // Before anything of the home is read: a second runner would write over the first's.
    const Home home;
    const HomeLock lock(home.file(QStringLiteral("lock")));
    if (lock.outcome() == HomeLock::Outcome::taken) {
        qCritical("corvane-runner: otra copia de corvane-runner ya usa %s", qPrintable(home.path()));
        return HomeLock::takenExitCode;
    }
    if (lock.outcome() == HomeLock::Outcome::failed) {
        qCritical("corvane-runner: no puedo bloquear %s: %s", qPrintable(home.file(QStringLiteral("lock"))),
                  qPrintable(lock.error()));
        return 1;
    }

    DescriptorLimit::raise();
    Runner runner;
    if (!runner.startError().isEmpty()) {
        qCritical("corvane-runner: %s; no arranco, para no perder lo guardado", qPrintable(runner.startError()));
        return 1;
    }
    Server server(runner, Token::generate());
    const quint16 listening = inherited ? server.listenInherited(int(number)) : server.listenLocal(quint16(number));
    if (listening == 0) {
        if (!inherited)
            qCritical("corvane-runner: no puedo escuchar en 127.0.0.1:%u", number);
        return 1;
    }
    // The token goes to its file only once requests can be answered with it.
    const QString tokenFile = runner.home().file(QStringLiteral("token"));
    if (!server.token().writeTo(tokenFile)) {
        qCritical("corvane-runner: no puedo escribir %s", qPrintable(tokenFile));
        return 1;
    }
    qInfo("corvane-runner %s: escuchando en 127.0.0.1:%u, casa %s", qPrintable(Runner::version), listening,
          qPrintable(runner.home().path()));

    if (parser.isSet(exitWithStdin)) {
        auto *stdinWatch = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, &app);
        QObject::connect(stdinWatch, &QSocketNotifier::activated, &app, [stdinWatch] {
            char buffer[4096];
            const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
                stdinWatch->setEnabled(false);
                qInfo("corvane-runner: la entrada estándar se cerró; termino");
                QCoreApplication::quit();
            }
        });
    }
    return app.exec();
}
