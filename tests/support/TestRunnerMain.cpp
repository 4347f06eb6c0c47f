// A stand-in local runner for tests of the runner's start: takes the runner's arguments
// ("serve --listen-fd N --exit-with-stdin", or "--port N"), serves the fake runner on that
// socket or port, writes its token
// into $CORVANE_HOME/token and ends when its standard input closes. Extra options script the
// awkward cases:
//   --token-delay MS   write the token only after MS milliseconds
//   --no-token         never write a token
//   --refuse TEXT      answer "GET api/state" with 500 and {"error": TEXT}
//   --hang             never answer "GET api/state"
//   --start-delay MS   take MS milliseconds to start, as a runner with much to read on a busy machine
// Without --state, "GET api/state" answers {"argv": [...], "path": "<its PATH>"}, so tests see
// what it was given. With it, it is the state runner a developer starts the window against
// (scripts/try):
//   --state FILE        serve FILE's state and apply the requests to it (StateRunner)
//   --request-log FILE  append every request it receives, and each failed answer, to FILE
// Before it ends because its input closed, it writes "$CORVANE_HOME/exited-<port>".

#include "support/FakeRunner.h"
#include "support/state/StateRunner.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QSocketNotifier>
#include <QTextStream>
#include <QThread>
#include <QTimer>

#include <memory>

#include <unistd.h>

namespace {

void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        file.write(content);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption port(QStringLiteral("port"), QString(), QStringLiteral("port"));
    const QCommandLineOption listenFd(QStringLiteral("listen-fd"), QString(), QStringLiteral("descriptor"));
    const QCommandLineOption exitWithStdin(QStringLiteral("exit-with-stdin"));
    const QCommandLineOption tokenDelay(QStringLiteral("token-delay"), QString(), QStringLiteral("ms"),
                                        QStringLiteral("0"));
    const QCommandLineOption noToken(QStringLiteral("no-token"));
    const QCommandLineOption refuse(QStringLiteral("refuse"), QString(), QStringLiteral("text"));
    const QCommandLineOption hang(QStringLiteral("hang"));
    const QCommandLineOption startDelay(QStringLiteral("start-delay"), QString(), QStringLiteral("ms"),
                                        QStringLiteral("0"));
    const QCommandLineOption stateFile(QStringLiteral("state"), QString(), QStringLiteral("file"));
    const QCommandLineOption requestLog(QStringLiteral("request-log"), QString(), QStringLiteral("file"));
    parser.addOptions(
        {port, listenFd, exitWithStdin, tokenDelay, noToken, refuse, hang, startDelay, stateFile, requestLog});
    parser.addPositionalArgument(QStringLiteral("serve"), QString());
    parser.process(app);
    if (parser.positionalArguments() != QStringList{QStringLiteral("serve")}
        || parser.isSet(port) == parser.isSet(listenFd)) {
        QTextStream(stderr) << "usage: serve (--port N | --listen-fd N) [--exit-with-stdin]\n";
        return 2;
    }

    // The socket it inherited takes connections meanwhile; they wait for the first answer.
    QThread::msleep(parser.value(startDelay).toULong());

    const QString home = qEnvironmentVariable("CORVANE_HOME", QDir::homePath() + QStringLiteral("/.corvane"));
    const QString token = QStringLiteral("token-%1").arg(QCoreApplication::applicationPid());
    using corvane::test::FakeRunner;
    std::unique_ptr<FakeRunner> served = parser.isSet(listenFd)
        ? std::make_unique<FakeRunner>(token, FakeRunner::InheritedSocket{parser.value(listenFd).toInt()})
        : std::make_unique<FakeRunner>(token, parser.value(port).toUShort());
    FakeRunner &runner = *served;
    runner.setState({{QStringLiteral("argv"), QJsonArray::fromStringList(app.arguments().mid(1))},
                     {QStringLiteral("path"), qEnvironmentVariable("PATH")}});
    std::unique_ptr<corvane::test::StateRunner> state;
    if (parser.isSet(stateFile)) {
        state = std::make_unique<corvane::test::StateRunner>(runner, parser.value(stateFile), parser.value(requestLog));
        QTextStream(stdout) << "state runner serving " << QFileInfo(parser.value(stateFile)).absoluteFilePath()
                            << (parser.isSet(requestLog) ? "; requests logged to " + parser.value(requestLog)
                                                         : QString())
                            << Qt::endl;
    }
    if (parser.isSet(refuse))
        runner.reply("GET", QStringLiteral("api/state"), corvane::test::FakeReply::error(500, parser.value(refuse)));
    if (parser.isSet(hang))
        runner.reply("GET", QStringLiteral("api/state"), corvane::test::FakeReply::hang());

    // One line on each stream: both belong in the log.
    QTextStream(stdout) << "test runner listening on " << runner.port() << Qt::endl;
    QTextStream(stderr) << "test runner diagnostics" << Qt::endl;

    if (!parser.isSet(noToken)) {
        QTimer::singleShot(parser.value(tokenDelay).toInt(), &app,
                           [&] { writeFile(home + QStringLiteral("/token"), token.toUtf8() + '\n'); });
    }

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    input.setEnabled(parser.isSet(exitWithStdin));
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[256];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) {
            writeFile(home + QStringLiteral("/exited-%1").arg(runner.port()), {});
            QCoreApplication::quit();
        }
    });
    return app.exec();
}
