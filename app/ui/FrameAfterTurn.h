#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QWidget;
class QWindow;

namespace corvane {

// Decides when a window paints what changed in it.
//
// A snapshot repaints some of what it changes within a hop or two (a count, a sidebar row) and
// the rest only after more (a card's picture); the window's repaint request, posted at the first
// of them, painted the first part in a frame of its own and the rest in a second one. Posted
// again behind each round of hops, the request paints it all in one frame, still within the same
// pass over the posted events.
//
// While the animation clock runs at its smooth pace, its every tick paints a frame of the
// window. A change that comes by itself between two ticks (a snapshot, a terminal's output) then
// waits for the next one, a thirtieth of a second at most, and is painted in that frame rather
// than in one of its own. What follows the user's own input is painted at once.
class FrameAfterTurn : public QObject {
    Q_OBJECT
public:
    // The rounds of hops a change may take to reach the window: a tracked reader's, another's
    // that the first one's rerun wakes, then the one of a card's picture.
    static constexpr int kRounds = 3;
    // How long after the user's last key, click or pointer move the window paints at once.
    static constexpr int kInputMs = 100;

    explicit FrameAfterTurn(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void requestFrame();
    bool waitsForClock() const;

    QWidget *m_window;
    // The native window, whose events tell of the user's input before any widget has it.
    QPointer<QWindow> m_native;
    QElapsedTimer m_sinceInput;
    int m_heldBack = 0;
    // The clock's ticks at the last frame painted.
    int m_paintedAt = -1;
    bool m_waiting = false;
    // Paints a waiting change should the clock stop before its next tick.
    QTimer m_clockLate;
};

} // namespace corvane
