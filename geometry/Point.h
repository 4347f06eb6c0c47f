#pragma once

namespace boardkit {

// A point in board coordinates: points at zoom 1, y growing downward. Also
// serves as a vector between two points.
struct Point {
    double x = 0;
    double y = 0;

    constexpr Point operator+(Point other) const { return {x + other.x, y + other.y}; }
    constexpr Point operator-(Point other) const { return {x - other.x, y - other.y}; }
    constexpr Point operator*(double k) const { return {x * k, y * k}; }

    bool operator==(const Point &) const = default;
};

} // namespace boardkit
