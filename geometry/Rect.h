/*
 * Holds a rectangle as corner and size and works out the far edges on each call, so moving or
 * growing it cannot leave stale edges behind. Operations return new rectangles; sizes are stored
 * as given, negative ones included.
 */
#pragma once

#include "Point.h"
#include "Size.h"

namespace boardkit {

// An axis-aligned rectangle: its top-left corner and its size (y grows downward).
struct Rect {
    Point origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(Point origin, Size size) : origin(origin), size(size) {}
    constexpr Rect(double x, double y, double width, double height) : origin{x, y}, size{width, height} {}

    constexpr double minX() const { return origin.x; }
    constexpr double minY() const { return origin.y; }
    constexpr double maxX() const { return origin.x + size.width; }
    constexpr double maxY() const { return origin.y + size.height; }
    constexpr double width() const { return size.width; }
    constexpr double height() const { return size.height; }

    constexpr Rect translated(double dx, double dy) const
    {
        return {origin.x + dx, origin.y + dy, size.width, size.height};
    }

    // Moves each side outward by `by`, hence twice that on each dimension: 10 by 4 at (0, 0) grown
    // by 1.5 becomes 13 by 7 at (-1.5, -1.5).
    constexpr Rect grown(double by) const
    {
        return {origin.x - by, origin.y - by, size.width + 2 * by, size.height + 2 * by};
    }

    // Closed rectangles: touching edges count as intersecting.
    constexpr bool intersects(const Rect &other) const
    {
        return minX() <= other.maxX() && other.minX() <= maxX() && minY() <= other.maxY() && other.minY() <= maxY();
    }

    bool operator==(const Rect &) const = default;
};

} // namespace boardkit
