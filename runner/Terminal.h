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
//
// Output after a quiet spell (a line, a key's echo) is handed over as soon as it is
// read. A program that writes faster than the kernel hands a read over is gathered
// instead, across the event loop's turns, until a read batch is full or a gathering
// window has passed: every chunk costs a frame to every watcher, and the pieces one
// turn finds are a few KiB.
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
    // Fast output is handed over once this much is gathered; a turn of the event loop
    // reads no more of a terminal, and the rest waits for its next turn, after the other
    // work.
    static constexpr qsizetype readBatch = 256 * 1024;
    // A read this long suggests more follows at once: the kernel hands a terminal's output
    // over in pieces of a few KiB, and a line or a few come in one short read.
    static constexpr qsizetype longRead = 2048;
    // No chunk of output is larger.
    static constexpr qsizetype chunkLimit = readBatch + readPiece;
    // Fast output is held at most this long for a full chunk: as long as the event loop
    // gathers the lines of terminals that print slowly.
    static constexpr std::chrono::milliseconds gatherWindow{16};
    // Tests lengthen the window (it applies to the gatherings that start after the call).
    static void setGatherWindowForTesting(std::chrono::milliseconds window);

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
    // How a drain of the terminal stopped.
    enum class Drained {
        Short, // a short read took all there was: a line or a few
        Dry, // nothing more after long reads; more may follow at once
        Full, // a read batch is pending
        Closed // the program's side of the terminal is closed
    };

    // Reads what the program wrote and hands it over, or holds it while the program
    // writes fast; true when the terminal should be read again at the next turn.
    bool readOutput();
    // Reads what waits in the terminal, up to a batch, into what is pending.
    Drained drain();
    // Starts the gathering window again (a fast program's output is held until it ends).
    void gather();
    bool isGathering() const;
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
    QTimer *m_gathering = nullptr; // runs while fast output is gathered; its end hands it over
    QTimer *m_reaper = nullptr;
    QTimer *m_killer = nullptr;
};

} // namespace corvane::runner
