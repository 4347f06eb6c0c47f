#pragma once

#include <QtGlobal>

namespace corvane {

// How often a card's light (its glow, its ring) repaints while it moves: a soft light's change
// reads the same at 30 frames a second as at 60, and each frame repaints the board and the
// corners of every neighbour under the light. Frames fall in slots of one clock shared by every
// light, so lights that move together (a card's glow and ring, a neighbour's) repaint together.
class LightPace {
public:
    static constexpr int frameMs = 33;

    // Whether a frame of a moving light may be drawn now: once per slot.
    bool due();

private:
    qint64 m_slot = -1;
};

} // namespace corvane
