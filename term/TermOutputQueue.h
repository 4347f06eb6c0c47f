#pragma once

#include <QByteArray>
#include <QSize>

#include <deque>
#include <optional>

namespace corvane::platform {

// Output a terminal view has yet to parse, in order with the grid changes asked for after it.
// Output is handed out in slices that end after a line where one ends near their end, and never
// inside a character.
class TermOutputQueue {
public:
    enum class Kind { Output, Replay, Grid, Fit };
    // One slice of output, or one grid change, taken off the queue before it is done: doing it
    // may call out to code that adds to the queue.
    struct Work {
        Kind kind = Kind::Output;
        // The step's bytes, shared, and the slice of them to parse.
        QByteArray bytes;
        qsizetype from = 0;
        qsizetype to = 0;
        QSize grid;
        QByteArrayView slice() const { return QByteArrayView(bytes).sliced(from, to - from); }
    };

    // Output is handed out at most `slice` bytes at a time.
    explicit TermOutputQueue(qsizetype slice) : m_slice(slice) {}

    bool empty() const { return m_steps.empty(); }
    // The bytes of output waiting.
    qsizetype bytes() const { return m_bytes; }

    // Adds output (or a replay of it), or a fit of the grid to the view. `held`, when not null,
    // is the caller's array of `bytes`: a new step keeps it, not a copy. True when this made a
    // new step, false when it joined the last one or added nothing.
    bool add(Kind kind, QByteArrayView bytes, const QByteArray &held = {});
    // The grid as the program's side has it, after what waits.
    void addGrid(QSize grid);
    // The next piece of work, or nothing when none waits.
    std::optional<Work> take();
    void clear();

private:
    struct Step {
        Kind kind;
        QByteArray bytes;
        // How much of `bytes` was handed out.
        qsizetype at = 0;
        QSize grid;
    };

    qsizetype m_slice;
    std::deque<Step> m_steps;
    qsizetype m_bytes = 0;
};

} // namespace corvane::platform
