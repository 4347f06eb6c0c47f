#include "ThreadRoute.h"

#include <algorithm>
#include <cmath>

namespace boardkit {

namespace {

double portY(const Rect &card)
{
    return card.minY() + std::min(card.height() / 2, ThreadRoute::portDepth);
}

double distance(Point p, const Rect &rect)
{
    const double dx = std::max({rect.minX() - p.x, 0.0, p.x - rect.maxX()});
    const double dy = std::max({rect.minY() - p.y, 0.0, p.y - rect.maxY()});
    return std::hypot(dx, dy);
}

double distance(Point p, Point a, Point b)
{
    const Point ab = b - a;
    const double lengthSquared = ab.x * ab.x + ab.y * ab.y;
    double t = 0;
    if (lengthSquared > 0) {
        const Point ap = p - a;
        t = std::clamp((ap.x * ab.x + ap.y * ab.y) / lengthSquared, 0.0, 1.0);
    }
    const Point nearest = a + ab * t;
    return std::hypot(p.x - nearest.x, p.y - nearest.y);
}

// Liang–Barsky clipping: whether any part of segment ab lies in the closed rectangle.
bool touches(Point a, Point b, const Rect &rect)
{
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double edges[4][2] = {
        {-dx, a.x - rect.minX()},
        {dx, rect.maxX() - a.x},
        {-dy, a.y - rect.minY()},
        {dy, rect.maxY() - a.y},
    };
    double enter = 0;
    double leave = 1;
    for (const auto &[p, q] : edges) {
        if (p == 0) {
            if (q < 0)
                return false;
            continue;
        }
        const double t = q / p;
        if (p < 0)
            enter = std::max(enter, t);
        else
            leave = std::min(leave, t);
        if (enter > leave)
            return false;
    }
    return true;
}

// Between a segment and a rectangle that do not meet, the shortest distance
// runs from a corner of one to the other.
double distance(Point a, Point b, const Rect &rect)
{
    if (touches(a, b, rect))
        return 0;
    double nearest = std::min(distance(a, rect), distance(b, rect));
    for (Point corner : {Point{rect.minX(), rect.minY()}, Point{rect.maxX(), rect.minY()},
                         Point{rect.minX(), rect.maxY()}, Point{rect.maxX(), rect.maxY()}})
        nearest = std::min(nearest, distance(corner, a, b));
    return nearest;
}

// A loop leaving one side of `from` and coming back to the same side of `to`,
// `bulge` beyond the outermost of the two, with rounded corners.
ThreadRoute loop(const Rect &from, const Rect &to, bool rightHand, double bulge, double radius)
{
    ThreadRoute route;
    const double ya = portY(from);
    const double yb = portY(to);
    const double x = rightHand ? std::max(from.maxX(), to.maxX()) + bulge : std::min(from.minX(), to.minX()) - bulge;
    route.start = {rightHand ? from.maxX() : from.minX(), ya};
    route.end = {rightHand ? to.maxX() : to.minX(), yb};
    route.path.moveTo(route.start);
    route.path.arcTo({x, ya}, {x, yb}, radius);
    route.path.arcTo({x, yb}, route.end, radius);
    route.path.lineTo(route.end);
    return route;
}

} // namespace

std::optional<ThreadRoute> ThreadRoute::between(const Rect &a, const Rect &b, const std::vector<Rect> &others)
{
    const double ya = portY(a);
    const double yb = portY(b);

    const double right = b.minX() - a.maxX();
    const double left = a.minX() - b.maxX();
    if (std::max(left, right) >= minimumGap) {
        // Side by side: one curve between the facing sides, leaving and arriving horizontally.
        ThreadRoute route;
        if (left <= right) {
            route.start = {a.maxX(), ya};
            route.end = {b.minX(), yb};
        } else {
            route.start = {a.minX(), ya};
            route.end = {b.maxX(), yb};
        }
        const double half = (route.end.x - route.start.x) / 2;
        route.path.moveTo(route.start);
        route.path.cubicTo({route.start.x + half, ya}, {route.end.x - half, yb}, route.end);
        return route;
    }

    const double below = b.minY() - a.maxY();
    const double above = a.minY() - b.maxY();
    if (std::max(below, above) < minimumGap)
        return std::nullopt;

    // Stacked: the further apart the ports, the wider the loop, within bounds.
    const double span = std::abs(yb - ya);
    const double bulge = std::min(span / 80 + 20, 36.0);
    const double radius = std::min(span / 2, 14.0);
    ThreadRoute route = loop(a, b, true, bulge, radius);
    if (!others.empty() && crosses(route.path, others)) {
        ThreadRoute leftHand = loop(a, b, false, bulge, radius);
        if (!crosses(leftHand.path, others))
            return leftHand;
    }
    return route;
}

bool ThreadRoute::crosses(const Path &path, const std::vector<Rect> &frames)
{
    constexpr double reach = strokeWidth / 2;
    // Far finer than the stroke, so flattening cannot change the answer visibly.
    constexpr double tolerance = 0.01;
    const std::vector<std::vector<Point>> polylines = path.flattened(tolerance);

    bool any = false;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (const auto &polyline : polylines) {
        for (Point p : polyline) {
            minX = any ? std::min(minX, p.x) : p.x;
            minY = any ? std::min(minY, p.y) : p.y;
            maxX = any ? std::max(maxX, p.x) : p.x;
            maxY = any ? std::max(maxY, p.y) : p.y;
            any = true;
        }
    }
    if (!any)
        return false;
    const Rect reachable = Rect(minX, minY, maxX - minX, maxY - minY).grown(reach);

    for (const Rect &frame : frames) {
        if (!frame.intersects(reachable))
            continue;
        for (const auto &polyline : polylines) {
            // A subpath that never leaves its first point draws nothing.
            for (std::size_t i = 1; i < polyline.size(); ++i) {
                if (distance(polyline[i - 1], polyline[i], frame) < reach)
                    return true;
            }
        }
    }
    return false;
}

} // namespace boardkit
