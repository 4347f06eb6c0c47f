#pragma once

#include <QObject>
#include <QPointer>

class QWebSocket;

namespace corvane::runner {

class Terminal;

// The terminal stream of one watcher: a WebSocket bound to one terminal.
// The runner sends a size frame {"cols":N,"rows":M} followed by one binary replay
// frame of recent output when the watcher attaches, then live output as binary
// frames; the watcher's binary frames go into the terminal as input and its size
// frames resize it, with no answer: the watcher keeps its screen, sized as it asked.
//
// What a watcher has not read yet stays bounded. A watcher whose queue passes
// `queueLimit` gets no more live output; once its queue has drained it is brought
// back with a size frame and the replay, as a new watcher is. A size and replay
// are only sent into an empty queue, so a watcher has at most one replay in
// flight; meanwhile live output is skipped, since the coming replay holds it.
class TermChannel : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 queueLimit = 4 * 1024 * 1024;
    static constexpr qint64 frameLimit = 4 * 1024 * 1024;

    // Takes ownership of the socket; the channel deletes itself when either ends.
    static void attach(QWebSocket *socket, Terminal *terminal);

private:
    TermChannel(QWebSocket *socket, Terminal *terminal);
    void forward(const QByteArray &chunk);
    void written();
    void resync();
    void textReceived(const QString &text);

    QWebSocket *m_socket;
    QPointer<Terminal> m_terminal;
    bool m_resyncDue = false;
};

} // namespace corvane::runner
