#pragma once

#include "runner/RecentOutput.h"

#include <QByteArray>
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

class QSocketNotifier;
class QTimer;

namespace corvane::runner {

// One program running in a pseudo-terminal of its own (forkpty). A reader thread
// drains the terminal as fast as the program writes (the kernel hands it over in
// small pieces) and passes what it gathered to the event loop in large chunks;
// the last part is kept as recent output, which a newly attached watcher is shown
// first.
class Terminal : public QObject {
    Q_OBJECT
public:
    struct Launch {
        QString program; // a path, or a name looked up in PATH
        QStringList arguments;
        QString workingDirectory;
        QStringList environment; // KEY=VALUE; empty means the runner's own
        QSize size{120, 32};
    };

    static constexpr qsizetype recentLimit = 512 * 1024;
    // The reader stops while this much waits for the event loop, so no chunk of
    // output is larger than it and one more read batch.
    static constexpr qsizetype pendingLimit = 2 * 1024 * 1024;
    // Output is handed over to the event loop at once when this much is pending.
    static constexpr qsizetype readBatch = 256 * 1024;
    // How long output that follows a hand-over to the event loop is gathered
    // before the next one (unless a large batch is ready sooner).
    static constexpr std::chrono::milliseconds gatherWindow{4};

    explicit Terminal(QObject *parent = nullptr);
    ~Terminal() override;

    // Starts the program; false with a Spanish reason when it cannot be started.
    bool start(const Launch &launch, QString *error);

    void write(const QByteArray &bytes);
    void resize(QSize size);
    // Asks the program group to end (SIGHUP, SIGTERM) and kills it after the grace.
    void terminate(std::chrono::milliseconds grace);

    bool isRunning() const { return m_pid > 0; }
    QSize size() const { return m_size; }
    QByteArray recent() const { return m_recent.bytes(); }

    // The user's login shell: SHELL, else the password database's, else /bin/sh.
    static QString loginShell();
    // The runner's environment for a program in a terminal (TERM set for colour).
    static QStringList terminalEnvironment();

signals:
    void output(const QByteArray &chunk);
    void finished(int exitCode, int signal);

private:
    void readLoop();
    // Queues a delivery of what is pending unless one is queued; whether it did
    // (m_mutex held).
    bool handOver();
    void deliver();
    void publish(const QByteArray &chunk);
    // Stops the reader and closes the terminal; returns what was still unread.
    QByteArray closeMaster();
    void reap();

    int m_master = -1;
    int m_wake = -1; // an eventfd that tells the reader thread to end
    int m_exitFd = -1; // a pidfd that becomes readable when the program ends
    QSocketNotifier *m_exitWatch = nullptr;
    pid_t m_pid = 0;
    QSize m_size;
    RecentOutput m_recent{recentLimit};
    std::thread m_reader;
    std::mutex m_mutex; // guards the four fields below
    QByteArray m_pending;
    bool m_deliveryQueued = false;
    bool m_ended = false;
    bool m_stopReading = false;
    std::condition_variable m_delivered; // the event loop took what was pending
    QTimer *m_reaper = nullptr;
    QTimer *m_killer = nullptr;
};

} // namespace corvane::runner
