#pragma once

#include "runner/ProcessTree.h"
#include "runner/RecentOutput.h"
#include "runner/TerminalReader.h"

#include <QByteArray>
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>

#include <chrono>
#include <deque>
#include <memory>
#include <optional>

class QTimer;

namespace corvane::runner {

// One program running in a pseudo-terminal of its own (forkpty). One of the process's
// terminal readers reads it off the event loop and hands what it read over in chunks, which go to
// the watchers; the last part is kept as recent output, which a newly attached watcher is
// shown first. While the event loop is behind, the terminal is not read, and the program
// waits on its full terminal instead of the runner's memory growing.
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

    // The programs it starts, and all they start, carry the mark of the runner `home` (ProcessTree).
    explicit Terminal(QString home = {}, QObject *parent = nullptr);
    ~Terminal() override;

    // Starts the program; false with a Spanish reason when it cannot be started.
    bool start(const Launch &launch, QString *error);

    void write(const QByteArray &bytes);
    void resize(QSize size);
    // Asks the program and everything it started to end (hang-up, terminate) and kills what is
    // left after the grace; what it left behind is ended also when it is gone already.
    void terminate(std::chrono::milliseconds grace);

    bool isRunning() const { return m_pid > 0; }
    QSize size() const { return m_size; }
    // The recent output for a watcher's replay, with the terminal's size wherever it changed:
    // "ESC [ 8 ; rows ; cols t" (xterm's sequence that sizes the text area) first for the size
    // the oldest byte was printed at, and again at each resize, so that the replay draws every
    // byte at the size it was printed for. A shell redraws its prompt for the size it is given
    // and clears the rows the prompt took at the size before: drawn at another size, those
    // clears would take lines it printed.
    QByteArray recent() const;

    // The user's login shell: SHELL, else the password database's, else /bin/sh.
    static QString loginShell();
    // The runner's environment for a program in a terminal (TERM set for colour).
    static QStringList terminalEnvironment();

signals:
    void output(const QByteArray &chunk);
    void finished(int exitCode, int signal);

private:
    void readBy(TerminalReader &reader, QByteArray gathered = {});
    // Publishes what the reader handed over, moves the terminal to a reader for floods when
    // it floods, and sees the program's end.
    void takeOutput();
    void publish(const QByteArray &chunk);
    // Stops reading and closes the terminal; returns what was still unread.
    QList<QByteArray> closeMaster();
    void reap();

    int m_master = -1;
    int m_exitFd = -1; // a pidfd that becomes readable when the program ends
    TerminalReader *m_reader = nullptr; // the one that reads it, for its life
    std::shared_ptr<TerminalReader::Source> m_reading; // while the terminal is open
    pid_t m_pid = 0;
    QSize m_size;
    RecentOutput m_recent{recentLimit};
    // Bytes put into the recent output so far, and the sizes the terminal took from a count of
    // them on: the first holds at the oldest byte still kept.
    qint64 m_kept = 0;
    struct SizeFrom {
        qint64 at = 0;
        QSize size;
    };
    std::deque<SizeFrom> m_sizes;
    QString m_home;
    std::optional<ProcessTree> m_tree; // once started
    QTimer *m_reaper = nullptr;
    QTimer *m_killer = nullptr;
};

} // namespace corvane::runner
