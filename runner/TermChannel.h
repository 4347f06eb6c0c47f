#pragma once

#include <QObject>
#include <QPointer>

class QWebSocket;

namespace corvane::runner {

class Terminal;

// The terminal stream of one watcher: a WebSocket bound to one terminal.
// The runner sends a size frame {"cols":N,"rows":M} followed by one binary replay
// frame of recent output when the watcher attaches and after each size frame the
// watcher sends, then live output as binary frames; the watcher's binary frames go
// into the terminal as input and its size frames resize it. Only the watcher that
// asked for a size gets the size and replay back, so two watchers of different
// sizes never set each other off.
class TermChannel : public QObject {
    Q_OBJECT
public:
    // Takes ownership of the socket; the channel deletes itself when either ends.
    static void attach(QWebSocket *socket, Terminal *terminal);

private:
    TermChannel(QWebSocket *socket, Terminal *terminal);
    void sendSizeAndReplay();
    void textReceived(const QString &text);

    QWebSocket *m_socket;
    QPointer<Terminal> m_terminal;
};

} // namespace corvane::runner
