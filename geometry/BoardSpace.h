#pragma once

#include "Rect.h"

namespace boardkit {

// The board's document: a square of `side` points whose centre is the origin
// of the frames the runner stores, so a stored frame (x, y, w, h) stands at
// (x + origin, y + origin, w, h) on the document.
struct BoardSpace {
    static constexpr double side = 60000;
    static constexpr double origin = 30000;
    // The smallest card side the board accepts from outside.
    static constexpr double minimumSide = 80;

    // The document frame of a stored frame. The runner's numbers are not
    // trusted: a size that is not finite or not positive becomes the normal
    // card size, a size is kept between `minimumSide` and the document, a
    // position that is not finite becomes the origin, and the frame is moved
    // inside the document.
    static Rect documentFrame(double x, double y, double width, double height);
    // The stored frame of a document frame.
    static constexpr Rect storedFrame(const Rect &document) { return document.translated(-origin, -origin); }
};

} // namespace boardkit
