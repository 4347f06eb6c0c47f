#pragma once

#include "link/DecodeError.h"
#include "link/Endpoint.h"
#include "link/Snapshot.h"
#include "link/SnapshotDecoder.h"

#include <QCoroTask>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>

class QWebSocket;

namespace corvane {

// The runner's event channel "ws/events": one whole state per message. It
// decodes every message and hands the snapshots on in arrival order. When the
// socket fails, or a message does not decode, it drops that socket and opens
// a new one on the same endpoint after a fixed pause, for as long as it lives.
// A socket the runner would not take tells nothing of why (its answer's body is
// not read), so the runner is asked over HTTP, one question at a time.
// Destroying it closes the socket with 1001 (going away) and stops everything.
class EventStream : public QObject {
    Q_OBJECT
public:
    EventStream(Endpoint endpoint, std::chrono::milliseconds reconnectDelay, QObject *parent = nullptr);
    ~EventStream() override;

    void start();

signals:
    // One message's state.
    void received(const corvane::Snapshot &snapshot);
    // A message did not decode; its socket is dropped right after.
    void unreadable(const corvane::DecodeError &error);
    // The socket failed or was given up; a new one opens after the pause.
    void dropped();
    // After a socket the runner did not take: what the runner answers, in the words of its
    // failure (see RunnerError), or none when it answers its state or does not answer at all.
    void refusal(const std::optional<QString> &answer);

private:
    void open();
    void decode(QWebSocket *socket, QByteArrayView message);
    void lose(QWebSocket *socket);
    QCoro::Task<> askWhyRefused();

    Endpoint m_endpoint;
    bool m_taken = false; // whether the runner took the current socket
    bool m_asking = false;
    SnapshotDecoder m_decoder;
    std::unique_ptr<QWebSocket> m_socket;
    QTimer m_reopen;
};

} // namespace corvane
