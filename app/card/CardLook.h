#pragma once

#include "link/Status.h"

#include <QPointF>

namespace corvane {

// How a card is lit: the ring around it and the glow under it say which card is selected,
// which agent waits for an answer and which has a result not yet seen.
struct CardLight {
    enum class Ring { none, selection, fresh, waiting };
    enum class Glow { shadow, fresh, waiting };

    Ring ring = Ring::none;
    Glow glow = Glow::shadow;
    // Downward offset, opacity and blur radius of the glow, in card points.
    double offset = 8;
    double opacity = 0.14;
    double radius = 22;

    bool operator==(const CardLight &) const = default;

    // Waiting beats a fresh result, which beats the selection; a fresh result of a failed
    // turn is lit like any other card.
    static CardLight of(Status status, bool fresh, bool selected);
};

} // namespace corvane
