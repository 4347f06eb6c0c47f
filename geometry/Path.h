#pragma once

#include "Point.h"

#include <array>
#include <vector>

namespace boardkit {

// A drawing path of straight lines and cubic curves, free of any drawing
// library, so routes can be computed and tested without a screen. Arcs are
// stored as the cubic curves that drawing libraries use for them too.
class Path {
public:
    enum class Kind { move, line, cubic };

    // A move or line uses points[0]; a cubic uses two control points, then its end.
    struct Element {
        Kind kind;
        std::array<Point, 3> points;

        bool operator==(const Element &) const = default;
    };

    void moveTo(Point to);
    void lineTo(Point to);
    void cubicTo(Point control1, Point control2, Point to);
    // A rounded corner: a line from the current point toward `corner`, then an arc
    // of `radius` tangent to both the line and the line from `corner` to `toward`,
    // ending on the latter. A zero radius or a straight turn adds a line to `corner`.
    void arcTo(Point corner, Point toward, double radius);

    const std::vector<Element> &elements() const { return m_elements; }

    // The path as one polyline per subpath, no point farther than `tolerance` from the curve.
    std::vector<std::vector<Point>> flattened(double tolerance) const;

    bool operator==(const Path &) const = default;

private:
    Point current() const;

    std::vector<Element> m_elements;
};

} // namespace boardkit
