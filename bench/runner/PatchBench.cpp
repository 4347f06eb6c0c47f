// A PATCH of one agent in a runner that keeps 1,000 (the change journaled before
// the answer, and the whole state rewritten once the journal is as large as it,
// so its share is included), and that rewrite on its own.

#include "BenchRunners.h"
#include "runner/Api.h"
#include "runner/Runner.h"
#include "runner/Server.h"
#include "runner/StateStore.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <memory>

using namespace corvane::runner;
using namespace corvane::runner::bench;

namespace {

RunnerOptions quietOptionsWith1000Agents(const QTemporaryDir &dir)
{
    saveState(dir.path(), stateWith1000Agents(dir.path()));
    return quietOptions(dir.path());
}

void BM_Patch1000Agents(benchmark::State &state)
{
    QTemporaryDir dir;
    Runner runner(quietOptionsWith1000Agents(dir));
    Api api(runner);
    int i = 0;
    for (auto _ : state) {
        const QByteArray body = QStringLiteral(R"({"x": %1, "y": 20})").arg(i).toUtf8();
        int status = 0;
        api.handle({"PATCH", {"agents", QStringLiteral("agent%1").arg(i % 1000)}, {}, body, "application/json"},
                   [&status](const Reply &reply) { status = reply.status; });
        // The event loop's turns, where the change is synced to the disk and the occasional
        // rewrite of the whole state runs.
        while (status == 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (status != 200)
            state.SkipWithError("PATCH refused");
        ++i;
    }
}
BENCHMARK(BM_Patch1000Agents)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The same without waiting for the disk: what a PATCH costs the runner's event loop, which
// serves every other request and stream meanwhile. Its answers wait for their sync off the loop.
void BM_Patch1000AgentsWork(benchmark::State &state)
{
    QTemporaryDir dir;
    Runner runner(quietOptionsWith1000Agents(dir));
    Api api(runner);
    int i = 0;
    int answered = 0;
    for (auto _ : state) {
        const QByteArray body = QStringLiteral(R"({"x": %1, "y": 20})").arg(i).toUtf8();
        api.handle({"PATCH", {"agents", QStringLiteral("agent%1").arg(i % 1000)}, {}, body, "application/json"},
                   [&answered](const Reply &) { ++answered; });
        // Starts the next sync and answers those the last one saved, without waiting.
        QCoreApplication::processEvents();
        ++i;
    }
    // Past the timed loop: the answers still waiting for their sync.
    while (answered < i)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}
BENCHMARK(BM_Patch1000AgentsWork)->Unit(benchmark::kMicrosecond);

// The same over HTTP on the loopback, from a client on a thread of its own, as the
// application is a process of its own: from sending the request to reading the answer.
void BM_Patch1000AgentsOverHttp(benchmark::State &state)
{
    QTemporaryDir dir;
    Runner runner(quietOptionsWith1000Agents(dir));
    Server server(runner, Token("bench-token"));
    const quint16 port = server.listenLocal(0);

    QThread clientThread;
    clientThread.start();
    auto *network = new QNetworkAccessManager;
    network->moveToThread(&clientThread);
    std::atomic<int> status = 0;
    int i = 0;
    for (auto _ : state) {
        status = 0;
        QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/api/agents/agent%2").arg(port).arg(i % 1000)));
        request.setRawHeader("Authorization", "Bearer bench-token");
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        const QByteArray body = QStringLiteral(R"({"x": %1, "y": 20})").arg(i).toUtf8();
        QMetaObject::invokeMethod(network, [network, request, body, &status] {
            QNetworkReply *reply = network->sendCustomRequest(request, "PATCH", body);
            QObject::connect(reply, &QNetworkReply::finished, reply, [reply, &status] {
                status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                reply->deleteLater();
            });
        });
        while (status == 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (status != 200)
            state.SkipWithError("PATCH refused");
        ++i;
    }
    QMetaObject::invokeMethod(network, &QObject::deleteLater);
    clientThread.quit();
    clientThread.wait();
}
BENCHMARK(BM_Patch1000AgentsOverHttp)->Unit(benchmark::kMicrosecond)->UseRealTime();

// An answer read whole from a connection: its head's status line, or empty when the
// connection ended first.
QByteArray readAnswer(int fd, QByteArray &buffer)
{
    for (;;) {
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        const qsizetype length = buffer.indexOf("Content-Length: ");
        if (end >= 0 && length >= 0 && length < end) {
            const qsizetype total = end + 4 + buffer.mid(length + 16, 12).split('\r').value(0).toLongLong();
            if (buffer.size() >= total) {
                const QByteArray status = buffer.left(buffer.indexOf("\r\n"));
                buffer.remove(0, total);
                return status;
            }
        }
        char chunk[4096];
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0)
            return {};
        buffer.append(chunk, n);
    }
}

// The same with the runner as it runs: on a thread of its own that sleeps in its event loop
// between requests, and a bare client that keeps one connection and blocks on each answer.
// The timed client above adds its own threads' hand-overs; this is the runner's share.
void BM_Patch1000AgentsOverBareHttp(benchmark::State &state)
{
    QTemporaryDir dir;
    const RunnerOptions options = quietOptionsWith1000Agents(dir);
    QThread serverThread;
    serverThread.start();
    QObject onServerThread;
    onServerThread.moveToThread(&serverThread);
    std::unique_ptr<Runner> runner;
    std::unique_ptr<Server> server;
    quint16 port = 0;
    QMetaObject::invokeMethod(
        &onServerThread,
        [&] {
            runner = std::make_unique<Runner>(options);
            server = std::make_unique<Server>(*runner, Token("bench-token"));
            port = server->listenLocal(0);
        },
        Qt::BlockingQueuedConnection);

    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
        state.SkipWithError("cannot connect");
    QByteArray buffer;
    int i = 0;
    for (auto _ : state) {
        const QByteArray body = QStringLiteral(R"({"x": %1, "y": 20})").arg(i).toUtf8();
        const QByteArray request = "PATCH /api/agents/agent" + QByteArray::number(i % 1000)
            + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer bench-token\r\n"
              "Content-Type: application/json\r\nContent-Length: "
            + QByteArray::number(body.size()) + "\r\n\r\n" + body;
        ::send(fd, request.constData(), request.size(), MSG_NOSIGNAL);
        if (readAnswer(fd, buffer) != "HTTP/1.1 200 OK") {
            state.SkipWithError("PATCH refused");
            break;
        }
        ++i;
    }
    ::close(fd);
    QMetaObject::invokeMethod(
        &onServerThread,
        [&] {
            server.reset();
            runner.reset();
        },
        Qt::BlockingQueuedConnection);
    serverThread.quit();
    serverThread.wait();
}
BENCHMARK(BM_Patch1000AgentsOverBareHttp)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_Compact1000Agents(benchmark::State &state)
{
    QTemporaryDir dir;
    StateStore store(dir.path());
    // A store writes nothing before it has read what is there.
    QString error;
    store.load(&error);
    const QJsonObject whole = stateWith1000Agents(dir.path());
    for (auto _ : state)
        if (!store.compact(whole))
            state.SkipWithError("the state was not saved");
}
BENCHMARK(BM_Compact1000Agents)->Unit(benchmark::kMillisecond);

} // namespace
