#pragma once

#include "link/DecodeError.h"
#include "link/Endpoint.h"
#include "link/Snapshot.h"
#include "link/SnapshotDecoder.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <memory>

class QWebSocket;

namespace corvane {

// The runner's event channel "ws/events": one whole state per message. It
// decodes every message and hands the snapshots on in arrival order. When the
// socket fails, or a message does not decode, it drops that socket and opens
// a new one on the same endpoint after a fixed pause, for as long as it lives.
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

private:
    void open();
    void decode(QWebSocket *socket, QByteArrayView message);
    void lose(QWebSocket *socket);

    Endpoint m_endpoint;
    SnapshotDecoder m_decoder;
    std::unique_ptr<QWebSocket> m_socket;
    QTimer m_reopen;
};

} // namespace corvane
