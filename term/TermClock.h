#pragma once

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <vector>

namespace corvane::platform {

// The one clock of every terminal view. Output waiting to be parsed is worked off in slices under
// a time budget, so the GUI thread is never held for long, and views hand what changed to the
// window once per display frame, so fifty busy views still make one window update per frame.
// The clock has a timer only while some view has work, damage or a blinking cursor to show.
class TermClock : public QObject {
    Q_OBJECT

public:
    static constexpr qint64 kNever = std::numeric_limits<qint64>::max();
    // Parsing time the views may spend between two chances for other events to run.
    static constexpr int kBudgetMs = 4;
    // Pixels the views may hand to the window in one display frame, drawn or moved. Past it the
    // views left wait for the next frames, in turn: fifty busy views each redrawn at every frame
    // ask the display server for more than it shows in a frame, and the GUI thread waits on it.
    static constexpr qint64 kFramePixels = 2'000'000;
    // Painting time the views may hand to the window in one display frame, at what painting a
    // pixel has lately cost: views finishing their replays all at once are drawn over several
    // frames rather than in one long paint.
    static constexpr int kPaintBudgetMs = 6;

    class Client {
    public:
        virtual ~Client();
        // Parses waiting output until the deadline; true while some is left.
        virtual bool drainUntil(const QDeadlineTimer &deadline) = 0;
        // A display frame: hands what changed to the window, telling the clock how much through
        // drew(). Returns the clock time at which the client next needs a frame of its own
        // accord (a cursor blink), or kNever.
        virtual qint64 frame(qint64 now) = 0;
    };

    static TermClock &shared();

    // The client has something to show at the next frame.
    void wake(Client *client);
    // The client has output waiting to be parsed.
    void queue(Client *client);
    void leave(Client *client);

    // Milliseconds since the clock was made: blink phases are measured on it.
    qint64 now() const { return m_elapsed.elapsed(); }
    int frameInterval() const;

    // Whether output may be parsed at once rather than queued: true until the views have spent
    // the budget within the current frame.
    bool mayParseNow();
    void spent(qint64 nanoseconds);
    // A client's frame handed this many pixels to the window.
    void drew(qint64 pixels) { m_drawnInFrame += pixels; }
    // A client painted this many pixels in this time.
    void painted(qint64 pixels, qint64 nanoseconds);

    // Whether a client still working off a backlog may show its progress in this frame: one
    // of them per frame, so that many backlogs (a board opening) never redraw all at once.
    bool takeBacklogPaint();

    bool isRunning() const { return m_timer.isActive(); }
    int interval() const { return m_timer.interval(); }

private:
    struct Entry {
        Client *client;
        bool awake = false;
        bool queued = false;
        qint64 due = kNever;
    };

    TermClock();
    Entry &entryOf(Client *client);
    bool holds(const Client *client) const;
    void tick();
    void drain();
    void schedule();

    QElapsedTimer m_elapsed;
    QTimer m_timer;
    std::vector<Entry> m_entries;
    // Where the next drain starts, so that every view's backlog moves on in turn.
    size_t m_nextDrain = 0;
    // Where the next frame starts, so that views past the frame's pixels are shown in turn.
    size_t m_nextFrame = 0;
    qint64 m_drawnInFrame = 0;
    // Recent paints, older ones counting less: what painting a pixel costs.
    double m_paintedNs = 0;
    double m_paintedPixels = 0;
    qint64 m_lastFrame = -kNever / 2;
    qint64 m_backlogPaintFrame = -1;
    qint64 m_windowStart = 0;
    qint64 m_spentInWindow = 0;
};

} // namespace corvane::platform
