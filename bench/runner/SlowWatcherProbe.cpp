// corvane-runner under a watcher that never reads: starts the runner program on a
// fresh home, adds an agent running `yes`, attaches one terminal watcher that
// completes the handshake and then reads nothing, and samples the runner's
// resident memory every second.
//   slow_watcher_probe [seconds=60] [limit-mb=150]
// Exits 1 when the largest sample passes the limit.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>

namespace {

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Resident memory of a process in MiB, from /proc.
double residentMiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

QJsonObject post(QNetworkAccessManager &network, quint16 port, const QByteArray &token, const QString &path,
                 const QJsonObject &body)
{
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/%2").arg(port).arg(path)));
    request.setRawHeader("Authorization", "Bearer " + token);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    QNetworkReply *reply = network.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    reply->deleteLater();
    return QJsonDocument::fromJson(reply->readAll()).object();
}

// A plain socket that sends a WebSocket handshake and never reads again.
int attachSilentWatcher(quint16 port, const QByteArray &token, const QString &agent)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
        return -1;
    const QByteArray handshake = "GET /ws/term/" + agent.toUtf8()
        + " HTTP/1.1\r\n"
          "Host: 127.0.0.1:"
        + QByteArray::number(port)
        + "\r\n"
          "Upgrade: websocket\r\nConnection: Upgrade\r\n"
          "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n"
          "Authorization: Bearer "
        + token + "\r\n\r\n";
    if (::write(fd, handshake.constData(), handshake.size()) != handshake.size())
        return -1;
    return fd;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
    const double limit = argc > 2 ? std::atof(argv[2]) : 150;

    QTemporaryDir home;
    const quint16 port = freePort();
    QProcess runner;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("CORVANE_HOME"), home.path());
    runner.setProcessEnvironment(environment);
    runner.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    runner.start(QStringLiteral(CORVANE_RUNNER_BINARY),
                 {QStringLiteral("serve"), QStringLiteral("--port"), QString::number(port)});
    QFile tokenFile(home.path() + QStringLiteral("/token"));
    QElapsedTimer waited;
    waited.start();
    while (!tokenFile.exists() && waited.elapsed() < 10000)
        QThread::msleep(20);
    if (!tokenFile.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "the runner did not start\n");
        return 2;
    }
    const QByteArray token = tokenFile.readAll().trimmed();

    QNetworkAccessManager network;
    const QString project = post(network, port, token, QStringLiteral("api/projects"),
                                 {{QStringLiteral("path"), home.path()}})[QLatin1String("id")]
                                .toString();
    const QString agent = post(network, port, token, QStringLiteral("api/agents"),
                               {{QStringLiteral("kind"), QStringLiteral("cli")},
                                {QStringLiteral("cli"), QStringLiteral("custom")},
                                {QStringLiteral("command"), QStringLiteral("yes")},
                                {QStringLiteral("project_id"), project}})[QLatin1String("id")]
                              .toString();
    const double before = residentMiB(runner.processId());
    const int watcher = attachSilentWatcher(port, token, agent);
    if (project.isEmpty() || agent.isEmpty() || watcher < 0) {
        std::fprintf(stderr, "could not set up the agent and its watcher\n");
        return 2;
    }

    double largest = before;
    for (int second = 1; second <= seconds; ++second) {
        QThread::sleep(1);
        const double now = residentMiB(runner.processId());
        largest = std::max(largest, now);
        std::printf("%3d s  %7.1f MiB\n", second, now);
        std::fflush(stdout);
    }
    std::printf("runner RSS: %.1f MiB before the watcher, largest %.1f MiB over %d s (limit %.0f)\n", before, largest,
                seconds, limit);
    ::close(watcher);
    runner.terminate();
    runner.waitForFinished(5000);
    return largest <= limit ? 0 : 1;
}
