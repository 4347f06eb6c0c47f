/*
 * Records moves, lines and cubic curves in drawing order and turns them into polylines on demand.
 * An element stores only where it goes, so its start is the end of the one before: arcTo() finds
 * it through current(), flattened() carries it along in `at`, and an empty path starts from the
 * origin. Corners are rounded as they are added, as a line plus one cubic, so flattening handles
 * no arcs.
 */
#include "Path.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace boardkit {

namespace {

double length(Point v)
{
    return std::hypot(v.x, v.y);
}

Point cubicAt(const std::array<Point, 4> &p, double t)
{
    const double u = 1 - t;
    return p[0] * (u * u * u) + p[1] * (3 * u * u * t) + p[2] * (3 * u * t * t) + p[3] * (t * t * t);
}

} // namespace

void Path::moveTo(Point to)
{
    m_elements.push_back({Kind::move, {to}});
}

void Path::lineTo(Point to)
{
    m_elements.push_back({Kind::line, {to}});
}

void Path::cubicTo(Point control1, Point control2, Point to)
{
    m_elements.push_back({Kind::cubic, {control1, control2, to}});
}

void Path::arcTo(Point corner, Point toward, double radius)
{
    const Point from = current();
    const Point back = from - corner;
    const Point ahead = toward - corner;
    const double backLength = length(back);
    const double aheadLength = length(ahead);
    if (radius <= 0 || backLength == 0 || aheadLength == 0) {
        lineTo(corner);
        return;
    }
    const Point u = back * (1 / backLength);
    const Point v = ahead * (1 / aheadLength);
    // The angle between the two legs; the arc sweeps the rest of a half turn.
    const double angle = std::acos(std::clamp(u.x * v.x + u.y * v.y, -1.0, 1.0));
    const double sweep = std::numbers::pi - angle;
    // Near zero the path folds back on itself and tan(angle / 2) would push the tangent points
    // towards infinity; near pi it runs straight on, with nothing to round.
    if (angle < 1e-9 || sweep < 1e-9) {
        lineTo(corner);
        return;
    }
    // Distance from the corner to where the arc touches each leg. In a right-angled turn of radius
    // 14, tan(pi / 4) is 1, so the arc starts and ends 14 from the corner.
    const double tangent = radius / std::tan(angle / 2);
    const Point arcStart = corner + u * tangent;
    const Point arcEnd = corner + v * tangent;
    // Control points on the tangents at the usual distance for a circular arc.
    const double handle = 4.0 / 3.0 * std::tan(sweep / 4) * radius;
    lineTo(arcStart);
    cubicTo(arcStart - u * handle, arcEnd - v * handle, arcEnd);
}

Point Path::current() const
{
    if (m_elements.empty())
        return {};
    const Element &last = m_elements.back();
    return last.kind == Kind::cubic ? last.points[2] : last.points[0];
}

std::vector<std::vector<Point>> Path::flattened(double tolerance) const
{
    std::vector<std::vector<Point>> polylines;
    Point at;
    for (const Element &element : m_elements) {
        switch (element.kind) {
        case Kind::move: polylines.push_back({element.points[0]}); break;
        case Kind::line:
            if (polylines.empty())
                polylines.push_back({at});
            polylines.back().push_back(element.points[0]);
            break;
        case Kind::cubic: {
            if (polylines.empty())
                polylines.push_back({at});
            const std::array<Point, 4> p{at, element.points[0], element.points[1], element.points[2]};
            // Wang's bound: this many chords keep every point of the curve within tolerance.
            const double bend = std::max(length(p[0] - p[1] * 2 + p[2]), length(p[1] - p[2] * 2 + p[3]));
            // A bend of 10 at tolerance 0.01 gives sqrt(750), about 27.4, so 28 chords. Without
            // any bend, one chord is still needed to reach the end.
            const int chords = std::clamp(static_cast<int>(std::ceil(std::sqrt(0.75 * bend / tolerance))), 1, 4096);
            for (int i = 1; i <= chords; ++i)
                polylines.back().push_back(cubicAt(p, static_cast<double>(i) / chords));
            break;
        }
        }
        at = element.kind == Kind::cubic ? element.points[2] : element.points[0];
    }
    return polylines;
}

} // namespace boardkit
