#pragma once

#include <QElapsedTimer>

namespace corvane {

// How often a card's light (its glow, its ring) repaints while it moves: a soft light's change
// reads the same at 30 frames a second as at 60, and each frame repaints the board and the
// corners of every neighbour under the light.
class LightPace {
public:
    static constexpr int frameMs = 33;

    // Whether a frame of a moving light may be drawn now; once it is, the next waits a frame.
    bool due();

private:
    QElapsedTimer m_since;
};

} // namespace corvane
