#pragma once

#include "RunnerProcess.h"

#include <QNetworkRequest>
#include <QWebSocket>

namespace corvane::runner::bench {

// A client socket of the runner (its event channel or a terminal) that reads everything and
// counts the bytes, as the application's cards do.
class StreamReader {
public:
    StreamReader(const RunnerProcess &runner, const QString &path, qint64 *received)
    {
        QObject::connect(&m_socket, &QWebSocket::binaryMessageReceived,
                         [received](const QByteArray &bytes) { *received += bytes.size(); });
        QObject::connect(&m_socket, &QWebSocket::textMessageReceived,
                         [received](const QString &text) { *received += text.size(); });
        QNetworkRequest request(QUrl(QStringLiteral("ws://127.0.0.1:%1/%2").arg(runner.port()).arg(path)));
        request.setRawHeader("Authorization", "Bearer " + runner.token());
        m_socket.open(request);
    }

private:
    QWebSocket m_socket;
};

} // namespace corvane::runner::bench
