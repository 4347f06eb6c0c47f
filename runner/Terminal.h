#pragma once

#include "runner/RecentOutput.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>

#include <chrono>

class QTimer;

namespace corvane::runner {

class DescriptorSet;

// One program running in a pseudo-terminal of its own (forkpty). The event loop
// reads the terminal when output waits there and hands what it read to the
// watchers; the last part is kept as recent output, which a newly attached watcher
// is shown first. While the event loop is busy elsewhere nothing reads, and the
// program waits on its full terminal instead of the runner's memory growing.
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
    // One read takes at most this much.
    static constexpr qsizetype readPiece = 64 * 1024;
    // A wake of the event loop reads while the kernel hands over full pieces, until this
    // much is gathered; then the rest waits for its next turn, after the other work.
    static constexpr qsizetype readBatch = 256 * 1024;
    // A read this long suggests more follows at once: the kernel hands a terminal's output
    // over in pieces of a few KiB, and a line or a few come in one short read.
    static constexpr qsizetype longRead = 2048;
    // No chunk of output is larger.
    static constexpr qsizetype chunkLimit = readBatch + readPiece;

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
    // Reads and hands over what the program wrote; true when more waits to be read.
    bool readOutput();
    // Reads what waits in the terminal, up to a batch, into what is pending; whether the
    // program's side of the terminal is closed.
    bool drain();
    void handOver();
    void publish(const QByteArray &chunk);
    // Stops reading and closes the terminal; returns what was still unread.
    QByteArray closeMaster();
    void reap();

    int m_master = -1;
    int m_exitFd = -1; // a pidfd that becomes readable when the program ends
    QPointer<DescriptorSet> m_descriptors;
    quint64 m_outputKey = 0; // the terminal's output in that set, while it is open
    quint64 m_exitKey = 0;
    pid_t m_pid = 0;
    QSize m_size;
    RecentOutput m_recent{recentLimit};
    QByteArray m_pending; // read, not yet handed over
    QTimer *m_reaper = nullptr;
    QTimer *m_killer = nullptr;
};

} // namespace corvane::runner
