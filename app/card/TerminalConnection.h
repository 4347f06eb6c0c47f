#pragma once

#include "link/Endpoint.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QAbstractSocket;
class QWebSocket;

namespace corvane {

class CorvaneTerminal;

// Binds one terminal view to one terminal session of the runner over "ws/term/<session>":
// output and sizes in, keystrokes, pastes, terminal replies and sizes out. While its owner
// wants it, and while the connection its endpoint belongs to lasts, it reconnects a second
// after a stream ends; each new stream's first size frame resets the screen, and the replay
// that follows repaints it.
//
// Output is read no faster than the view parses it. While the view holds more than
// kHeldOutput unparsed, the stream stops reading and the rest waits in the sockets, where the
// runner sees its watcher fall behind: it skips live output and, once the stream drains, sends
// a size frame and a replay, which reset the screen to what the program shows.
class TerminalConnection : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kReconnectDelay{1000};
    // Output the view may hold unparsed before the stream stops reading; it reads again once
    // the view is down to a quarter of it.
    static constexpr qsizetype kHeldOutput = 2 << 20;
    // The largest frame the runner sends, and what the stream's socket takes in at once: that
    // frame with its header, so a frame always fits and no read brings more.
    static constexpr qint64 kLargestFrame = 4 << 20;
    static constexpr qint64 kReadBuffer = kLargestFrame + 16;

    struct Size {
        int cols;
        int rows;
        bool operator==(const Size &) const = default;
    };

    TerminalConnection(Endpoint endpoint, QString session, CorvaneTerminal *view, QObject *parent = nullptr);
    ~TerminalConnection() override;

    // Starts the connection loop; does nothing while one runs.
    void attach();
    // Ends the loop and closes the stream as going away (1001).
    void close();

    // Asked after each stream whether to connect again.
    std::function<bool()> shouldStay = [] { return true; };
    // Whether the user's input may reach the runner; terminal replies always may.
    std::function<bool()> acceptsInput = [] { return true; };
    std::function<void()> onEnded;

    bool isLooping() const { return m_looping; }

    // A size frame from the runner: a JSON object of integers with "cols" and "rows".
    static std::optional<Size> parseSizeFrame(const QString &text);
    // The size frame sent to the runner: {"cols":C,"rows":R}.
    static QString sizeFrame(Size size);
    // Whether bytes are the terminal's own reply to a query (not typing, pasting or a mouse report).
    static bool isTerminalReply(QByteArrayView bytes);

    // Waits between streams are shortened in tests.
    static void setReconnectDelayForTesting(std::chrono::milliseconds delay);

private:
    void connectStream();
    void streamEnded(QWebSocket *socket);
    void finish();
    bool isOpen() const;

    void receivedOutput(const QByteArray &bytes);
    void receivedText(const QString &text);
    void holdReading();
    void viewParsed();
    void releaseReading();

    void viewResized(int cols, int rows);
    void viewSends(const QByteArray &bytes);
    void viewOpensLink(const QString &link);
    void viewCopies(const QByteArray &bytes);
    void viewRings();

    Endpoint m_endpoint;
    QString m_session;
    QPointer<CorvaneTerminal> m_view;
    std::unique_ptr<QWebSocket> m_socket;
    // The stream's TCP socket while its reading is held.
    QPointer<QAbstractSocket> m_held;
    QTimer m_retry;
    bool m_looping = false;
    bool m_attachedOnce = false;
    bool m_pendingReplay = false;
};

} // namespace corvane
