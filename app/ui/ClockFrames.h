#pragma once

#include "link/Observation.h"

#include <QObject>

#include <functional>

class QWidget;

namespace corvane {

class Ticking;

// The frames of a view that moves now and then (a card's glow or ring): while it moves, its
// repaint runs at each frame of the clock the mascots and status lights share, 30 a second, in
// the same paint as theirs. A soft light reads the same at 30 frames a second as at 60, and each
// frame repaints the board and the corners of every neighbour under it; on a clock of its own
// it would repaint between the mascots' frames instead of with them.
class ClockFrames : public QObject {
    Q_OBJECT
public:
    ClockFrames(QWidget *view, std::function<void()> repaint);

    // Whether the view moves; the clock runs for it only while it does and it is shown.
    void setMoving(bool moving);
    bool moving() const { return m_moving; }

private:
    void follow();

    Ticking *m_ticking;
    std::function<void()> m_repaint;
    TrackingHandle m_recording;
    bool m_moving = false;
};

} // namespace corvane
