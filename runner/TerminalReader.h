#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

namespace corvane::runner {

// Reads terminals on one thread of its own, through one epoll set, and hands what it read to
// each terminal's thread in chunks. The event loop then neither looks at the terminals on every
// wake nor reads them, so a terminal printing as fast as it can delays neither the other
// terminals nor the requests the event loop answers.
//
// The process has a few readers. Terminals start on the first, which reads any number of
// terminals that print a line now and then, looking at them all once per window. A terminal
// that prints flat out is moved to one of the others, the one reading the fewest: one reader
// cannot keep up with many floods, as nearly all its time goes to the kernel's side of each
// read (a terminal hands over a few KiB a read) and one thread gets no more than a core's share
// of a busy machine; and spreading quiet terminals over the readers instead would wake each of
// them once per window. A terminal is read by one reader at a time, so its output keeps its
// order.
//
// Output after a quiet spell (a line, a key's echo) is handed over as soon as it is read.
// While terminals print, the set is looked at once per window, so twenty agents printing a
// line at a time are read (and their thread woken, and their watchers sent a frame) a few
// dozen times a second rather than once per line. A terminal typed into is watched through
// the rests for a while, so a key's echo waits for no window even then. A terminal that
// writes faster than the kernel hands a read over is gathered instead, across looks, until a
// read batch is full or the window has passed: every chunk costs a frame to every watcher.
//
// A terminal whose hand-overs have not been taken (its thread is behind, and with it its
// watchers) stops being read until they are: its program then waits on its full terminal
// instead of the runner's memory growing.
class TerminalReader {
public:
    // How many readers the process has: one for quiet terminals, the rest for floods.
    static constexpr int poolSize = 5;
    // One read takes at most this much.
    static constexpr qsizetype readPiece = 64 * 1024;
    // Fast output is handed over once this much is gathered; a look reads no more of a
    // terminal, and the rest waits for the next look, after the other terminals.
    static constexpr qsizetype readBatch = 256 * 1024;
    // A read this long suggests more follows at once: the kernel hands a terminal's output
    // over in pieces of a few KiB, and a line or a few come in one short read.
    static constexpr qsizetype longRead = 2048;
    // No chunk of output is larger.
    static constexpr qsizetype chunkLimit = readBatch + readPiece;
    // A terminal is not read while this much it handed over waits to be taken.
    static constexpr qsizetype handOverLimit = 4 * readBatch;
    // How long the set rests between looks while terminals print: two frames of a screen.
    static constexpr std::chrono::milliseconds restWindow{33};
    // How long after a key a terminal's output ends a rest.
    static constexpr std::chrono::milliseconds echoWindow{1000};
    // How long fast output is held at most for a full chunk.
    static constexpr std::chrono::milliseconds gatherWindow{16};
    // Tests lengthen the windows (of every reader); a window shortened again also ends a longer
    // wait already begun with it.
    static void setWindowsForTesting(std::chrono::milliseconds rest, std::chrono::milliseconds gather);

    // Called on the reader's thread, while the source is read, when something waits to be
    // taken; not again until it was taken. It must only queue the taking.
    using Ready = std::function<void()>;

    struct Taken {
        QList<QByteArray> chunks; // in the order the program wrote them
        bool closed = false; // every program side of the terminal is closed
        bool exited = false; // the program ended (told once)
        QByteArray gathered; // read after the chunks, gathered for the next (only when removed)
    };

    class Source;

    // The reader for a new terminal; the readers start on first use.
    static TerminalReader &forNewTerminal();
    // The reader for a terminal that floods: the one of those for floods that reads the fewest.
    // Only the thread that adds and removes terminals may ask.
    static TerminalReader &forFlood();
    bool readsFloods() const;

    // Reads `output` (a terminal's non-blocking side) and watches `exit` (a descriptor that
    // becomes readable when the program ends, or -1) until remove(); both stay open until then.
    // What it reads follows `gathered` (read by another reader, which it was removed from),
    // which is handed over at once if the terminal holds nothing more yet.
    std::shared_ptr<Source> add(int output, int exit, Ready ready, QByteArray gathered = {});
    // What was handed over since the last call; the terminal is read again if it had stopped.
    Taken take(Source &source);
    // The terminal was written to: its output is read as soon as it comes for a while, even
    // while the set rests between looks.
    void typed(const std::shared_ptr<Source> &source);
    // Whether the program prints flat out: what waits to be taken holds a full read batch, and
    // the program is still there with its terminal open.
    bool floods(Source &source);
    // Stops reading the source, which the reader no longer touches once this returns (its
    // descriptors may then be closed); what it read and was not taken yet, handed over or
    // still gathered.
    Taken remove(Source &source);

    TerminalReader(const TerminalReader &) = delete;
    TerminalReader &operator=(const TerminalReader &) = delete;

private:
    TerminalReader();
    ~TerminalReader();

    static std::span<TerminalReader, poolSize> pool();
    qsizetype sourceCount();

    using Clock = std::chrono::steady_clock;
    enum class Drained {
        Short, // a short read took all there was: a line or a few
        Dry, // nothing more after long reads; more may follow at once
        Full, // a read batch is gathered
        Closed // the program's side of the terminal is closed
    };

    void run();
    // Rests until `until`, a wake-up or output from a terminal typed into; false when the
    // reader is to end.
    bool rest(Clock::time_point until);
    // Stops watching through the rests the terminals typed into longest ago.
    void forgetOldKeys(Clock::time_point now);
    // Watches the terminal through the rests no more (its lock held).
    void stopEchoing(Source &source);
    void wake();
    // Takes the wake-ups; false when the reader is to end.
    bool takeWakes();
    // Brings the rests and gatherings begun with a longer window within the current one.
    void shortenWaits(Clock::time_point now);
    // Reads a source the set says is readable, or one the last look left output in; true when
    // it should be looked at again at once.
    bool read(const std::shared_ptr<Source> &source, Clock::time_point now, quint64 look);
    Drained drain(Source &source);
    // Holds what the source reads next for a full chunk, until the window has passed.
    void gather(const std::shared_ptr<Source> &source, Clock::time_point now);
    void exited(Source &source);
    // Hands over what a source gathered, and tells its terminal (both its locks held); stops
    // reading it once what waits to be taken reaches the limit.
    void handOver(Source &source);
    // Reads the source no more until what it handed over is taken.
    void stopReading(Source &source);
    // Hands over what the gatherings whose window has passed hold.
    void endGatherings(Clock::time_point now);
    // Until the earliest gathering ends, in milliseconds for epoll_wait; -1 when none.
    int untilGatheringEnds(Clock::time_point now) const;
    std::shared_ptr<Source> find(quint64 key);

    int m_epoll = -1;
    // What ends a rest: the wake-up and the output of the terminals typed into lately.
    int m_rests = -1;
    int m_wake = -1; // an eventfd: the window changed, or the reader is to end
    std::atomic<bool> m_stopping = false;
    std::mutex m_mutex; // guards the sources and the next key
    QHash<quint64, std::shared_ptr<Source>> m_sources;
    quint64 m_nextKey = 1;
    // Typed into lately (guarded by the mutex, taken before a source's own).
    std::vector<std::shared_ptr<Source>> m_echoing;
    // The reader's own: what it holds for a full chunk, and a buffer for short reads, so a
    // quiet terminal keeps no block of a chunk's size.
    std::vector<std::shared_ptr<Source>> m_gathering;
    // Read in a look that stopped at a full batch, to be read on in the next.
    std::vector<std::shared_ptr<Source>> m_unfinished;
    std::unique_ptr<char[]> m_piece;
    std::thread m_thread;
};

} // namespace corvane::runner
