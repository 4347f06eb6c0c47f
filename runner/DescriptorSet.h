#pragma once

#include <QHash>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

class QSocketNotifier;

namespace corvane::runner {

// The descriptors of every terminal of a thread (their output and their programs' ends),
// watched by its event loop as one. The event loop looks at each descriptor it watches on
// every wake: a terminal's costs the kernel a flush of the terminal's pending work, and with
// twenty agents printing a line at a time those looks were most of the runner's work. An
// epoll set is looked at once, and tells which of its descriptors are ready.
//
// Output after a quiet spell (a typed key's echo) is read at once. While terminals print, the
// set is looked at once per window: what every terminal printed meanwhile is read in one
// wake, instead of a wake per line of each. A terminal that printed fast is read again at the
// next turn, so fast output is not held back.
class DescriptorSet : public QObject {
    Q_OBJECT
public:
    // Called while the descriptor is readable; true when it stopped with more to read.
    using Ready = std::function<bool()>;

    static constexpr std::chrono::milliseconds gatherWindow{16};
    // Tests lengthen the window (it applies from the next look on).
    static void setGatherWindowForTesting(std::chrono::milliseconds window);

    // The set of the calling thread, made on first use; it lives as long as the thread's
    // event loop (the application's on the main thread).
    static DescriptorSet *forThisThread();

    // Watches `descriptor` for reading, `ready` called while it is readable and enabled;
    // a key for the calls below.
    quint64 add(int descriptor, Ready ready);
    void setEnabled(quint64 key, bool enabled);
    // Before the descriptor is closed.
    void remove(quint64 key);

private:
    DescriptorSet();
    ~DescriptorSet() override;
    // Reads what is ready, then decides when to look next.
    void look();

    struct Entry {
        int descriptor;
        Ready ready;
    };

    int m_epoll = -1;
    QSocketNotifier *m_notifier = nullptr; // enabled while the terminals are quiet
    QTimer m_next;
    QHash<quint64, Entry> m_entries;
    quint64 m_nextKey = 1;
};

} // namespace corvane::runner
