#pragma once

#include <QObject>
#include <QTimer>

#include <functional>
#include <optional>

class QWidget;

namespace corvane {

// A per-frame callback for hand-driven animation (the board camera), at the
// refresh rate of the view's screen: at least 30 frames a second, 60 when the
// view has no window or screen. It ticks from creation until invalidate().
class FrameTicker : public QObject {
    Q_OBJECT
public:
    FrameTicker(QWidget *view, std::function<void()> tick);

    // Frames per second for a screen refreshing at `refreshRate` (none: no screen).
    static int rateFor(std::optional<qreal> refreshRate);

    // Stops for good; safe to call more than once.
    void invalidate();
    bool ticking() const { return m_timer.isActive(); }
    int interval() const { return m_timer.interval(); }

private:
    std::function<void()> m_tick;
    QTimer m_timer;
};

} // namespace corvane
