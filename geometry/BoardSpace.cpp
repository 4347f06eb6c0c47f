/*
 * Turns stored frames, centred on the middle of the board, into document frames; the sides are
 * repaired first because the position limit depends on them.
 */
#include "BoardSpace.h"

#include "CardSize.h"

#include <algorithm>
#include <cmath>

namespace boardkit {

namespace {

double length(double value, double fallback)
{
    if (!std::isfinite(value) || value <= 0)
        return fallback;
    return std::clamp(value, BoardSpace::minimumSide, BoardSpace::side);
}

double position(double stored, double length)
{
    const double at = std::isfinite(stored) ? stored + BoardSpace::origin : BoardSpace::origin;
    // A length is at most side, so the upper bound cannot fall below zero, as std::clamp requires.
    return std::clamp(at, 0.0, BoardSpace::side - length);
}

} // namespace

Rect BoardSpace::documentFrame(double x, double y, double width, double height)
{
    const double w = length(width, CardSize::normal.width);
    const double h = length(height, CardSize::normal.height);
    return {position(x, w), position(y, h), w, h};
}

} // namespace boardkit
