/*
 * Checks the line that joins two card frames and the test for whether a drawn line touches a
 * frame. ThreadRoute::between returns an optional route with a start, an end and a path, and
 * ThreadRoute::crosses takes a path and a list of frames. The tests read a path in two ways: as
 * its stored elements where exact points are expected, or flattened into short straight pieces
 * where an extent or a distance is measured. Frames are given as x, y, width and height with y
 * growing downwards, so the expected points can be worked out by hand.
 */
#include "ThreadRoute.h"
#include "BoardKitPrinters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using boardkit::Path;
using boardkit::Point;
using boardkit::Rect;
using boardkit::ThreadRoute;
using Kind = Path::Kind;

namespace {

// The points the path passes through: move and line targets and curve ends.
std::vector<Point> onCurvePoints(const Path &path)
{
    std::vector<Point> points;
    // A cubic keeps its two control points in slots 0 and 1 and its end in slot 2; the curve need
    // not pass through the first two.
    for (const Path::Element &element : path.elements())
        points.push_back(element.kind == Kind::cubic ? element.points[2] : element.points[0]);
    return points;
}

// Joins the polylines into one list, which loses where one ends and the next begins, so it suits
// checks made point by point. The tolerance of 0.001 is finer than the 0.01 the tests allow.
std::vector<Point> flattened(const Path &path)
{
    std::vector<Point> points;
    for (const auto &polyline : path.flattened(0.001))
        points.insert(points.end(), polyline.begin(), polyline.end());
    return points;
}

// Measures flattened points, not control points, because control points can lie outside the drawn
// curve. An empty path gives minus infinity, which cannot pass for a real edge.
double rightmost(const Path &path)
{
    double x = -std::numeric_limits<double>::infinity();
    for (Point p : flattened(path))
        x = std::max(x, p.x);
    return x;
}

} // namespace

TEST(ThreadRoute, SideBySideCardsGetACurveBetweenTheirFacingSides)
{
    // Ports sit at half the height of a short card and 80 below the top of a tall one.
    const Rect a{0, 0, 100, 100};
    const Rect b{200, 0, 100, 400};
    const Rect obstacle{120, 0, 60, 400};

    auto route = ThreadRoute::between(a, b, {obstacle});
    ASSERT_TRUE(route);
    // Half of a's height is 50, which is under 80; half of b's would be 200, so its port stays at
    // 80.
    EXPECT_EQ(route->start, (Point{100, 50}));
    EXPECT_EQ(route->end, (Point{200, 80}));
    // Leaves and arrives horizontally; cards in between do not matter.
    ASSERT_EQ(route->path.elements().size(), 2u);
    // Both control points lie at x = 150, halfway between the ports at 100 and 200, each at the
    // height of its own port. That makes the curve horizontal at both ends.
    EXPECT_EQ(route->path.elements()[1],
              (Path::Element{Kind::cubic, {Point{150, 50}, Point{150, 80}, Point{200, 80}}}));

    // With the cards swapped, the route still uses the facing sides: it starts at b's left edge
    // and runs the same curve backwards.
    route = ThreadRoute::between(b, a, {});
    ASSERT_TRUE(route);
    EXPECT_EQ(route->start, (Point{200, 80}));
    EXPECT_EQ(route->end, (Point{100, 50}));
    EXPECT_EQ(route->path.elements()[1],
              (Path::Element{Kind::cubic, {Point{150, 80}, Point{150, 50}, Point{100, 50}}}));
}

TEST(ThreadRoute, CardsTooCloseOnBothAxesGetNoRoute)
{
    // The right and bottom edges of a are both at 100, so b's x or y less 100 is the gap. A gap of
    // 12 on one axis is enough: the third case is only 11 apart sideways but 12 apart vertically.
    const Rect a{0, 0, 100, 100};
    const struct {
        const char *name;
        Rect b;
        bool routed;
    } cases[] = {
        {"12 apart side by side", {112, 0, 100, 100}, true},
        {"11 apart side by side, overlapping vertically", {111, 50, 100, 100}, false},
        {"11 apart side by side, 12 apart vertically", {111, 112, 100, 100}, true},
        {"overlapping", {50, 50, 100, 100}, false},
        {"12 apart stacked", {0, 112, 100, 100}, true},
        {"11 apart stacked", {30, 111, 100, 100}, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ThreadRoute::between(a, c.b, {}).has_value(), c.routed) << c.name;
}

TEST(ThreadRoute, StackedCardsGetALoopRoundTheRight)
{
    // Ports 100 apart: the loop bulges 100 / 80 + 20 = 21.25 beyond the further
    // right edge and turns with a radius of 14.
    const Rect a{0, 0, 200, 40};
    const Rect b{0, 100, 300, 40};
    const auto route = ThreadRoute::between(a, b, {});
    ASSERT_TRUE(route);
    EXPECT_EQ(route->start, (Point{200, 20}));
    EXPECT_EQ(route->end, (Point{300, 120}));
    // The further right edge is 300, so the loop reaches 300 + 21.25 = 321.25. Its corners begin
    // 14 before that, at x = 307.25, and span y from 20 to 34 and from 106 to 120.
    EXPECT_EQ(onCurvePoints(route->path),
              (std::vector<Point>{
                  {200, 20},
                  {307.25, 20},
                  {321.25, 34},
                  {321.25, 106},
                  {307.25, 120},
                  {300, 120},
              }));
    EXPECT_NEAR(rightmost(route->path), 321.25, 0.01);
    // The corners are arcs round (307.25, 34) and (307.25, 106).
    for (Point p : flattened(route->path)) {
        // Skips the straight stretches, which do not lie on the corner arcs: the horizontals end
        // at x = 307.25 and the vertical runs from y = 34 to 106.
        if (p.x <= 307.25 || (p.y >= 34 && p.y <= 106))
            continue;
        const Point centre{307.25, p.y < 34 ? 34.0 : 106.0};
        EXPECT_NEAR(std::hypot(p.x - centre.x, p.y - centre.y), 14, 0.01);
    }
}

TEST(ThreadRoute, LoopBulgeGrowsWithThePortsDistanceUpToALimit)
{
    // Each card's port is 50 below its top, so the ports are as far apart as the tops. A distance
    // of 300 gives 3.75 + 20 = 23.75; 2000 would give 45, which is held at 36.
    const struct {
        Rect b;
        double rightmost;
    } cases[] = {
        {{0, 300, 100, 100}, 100 + 300.0 / 80 + 20}, // 200 apart, so ports 300 apart
        {{0, 2000, 100, 100}, 100 + 36}, // ports 2000 apart: capped
    };
    for (const auto &c : cases) {
        const auto route = ThreadRoute::between({0, 0, 100, 100}, c.b, {});
        ASSERT_TRUE(route);
        EXPECT_NEAR(rightmost(route->path), c.rightmost, 0.01);
    }
}

TEST(ThreadRoute, LoopGoesLeftOnlyWhenThatClearsTheOtherCards)
{
    const Rect a{0, 0, 200, 40};
    const Rect b{0, 100, 200, 40};
    // A loop on the right would reach x = 221.25 and run into this card, which starts at 210. The
    // card on the left ends at -10 and blocks a left loop, which reaches -21.25.
    const Rect onTheRight{210, 0, 100, 200};
    const Rect onTheLeft{-110, 0, 100, 200};
    const Rect farAway{5000, 5000, 100, 100};

    auto route = ThreadRoute::between(a, b, {farAway, onTheRight});
    ASSERT_TRUE(route);
    EXPECT_EQ(route->start, (Point{0, 20}));
    EXPECT_EQ(route->end, (Point{0, 120}));
    // The third point is the end of the first corner, after the start and the end of the straight
    // stretch: 21.25 left of the edge at 0, and 14 below the port at 20.
    EXPECT_EQ(onCurvePoints(route->path)[2], (Point{-21.25, 34}));

    // The right side is used when nothing blocks it, and also when both sides are blocked.
    for (const std::vector<Rect> &others : {std::vector<Rect>{}, {farAway}, {onTheRight, onTheLeft}}) {
        route = ThreadRoute::between(a, b, others);
        ASSERT_TRUE(route);
        EXPECT_EQ(route->start, (Point{200, 20})) << others.size() << " other cards";
    }
}

TEST(ThreadRoute, CrossingCountsTheStrokesRoundEnds)
{
    Path line;
    line.moveTo({0, 0});
    line.lineTo({100, 0});
    // The frames at 1.4 and 1.6 below the line bracket half the stroke's width. The diagonal case
    // is only 1.2 away on each axis, but its corner is about 1.7 from the line's end, beyond the
    // round cap.
    const struct {
        const char *name;
        Rect frame;
        bool crosses;
    } cases[] = {
        {"far away", {500, 500, 10, 10}, false},
        {"within half the stroke below", {0, 1.4, 100, 10}, true},
        {"beyond half the stroke below", {0, 1.6, 100, 10}, false},
        {"around the whole line", {-10, -10, 200, 20}, true},
        {"inside the stroke", {40, -1, 10, 2}, true},
        {"just past the end", {101, -5, 10, 10}, true},
        // A square end would reach this corner; a round one does not.
        {"diagonally past the end", {101.2, 1.2, 10, 10}, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ThreadRoute::crosses(line, {c.frame}), c.crosses) << c.name;

    // One touching frame in the list is enough, here the second.
    EXPECT_TRUE(ThreadRoute::crosses(line, {{500, 500, 10, 10}, {50, -2, 1, 1}}));
    EXPECT_FALSE(ThreadRoute::crosses(line, {}));
    EXPECT_FALSE(ThreadRoute::crosses(Path(), {{-10, -10, 20, 20}}));
    // A move alone draws nothing, so it crosses no frame, even one that contains the point.
    Path dot;
    dot.moveTo({0, 0});
    EXPECT_FALSE(ThreadRoute::crosses(dot, {{-10, -10, 20, 20}}));
}

TEST(ThreadRoute, CrossingFollowsTheCurve)
{
    // A quarter circle of radius 100 round the origin, from (100, 0) to (0, 100).
    Path arc;
    arc.moveTo({100, 0});
    arc.arcTo({100, 100}, {0, 100}, 100);
    // Its chord's midpoint is about 29 inside the curve; (70.7, 70.7) lies on it.
    EXPECT_FALSE(ThreadRoute::crosses(arc, {{45, 45, 10, 10}}));
    // The frame's nearest corner is about 101.1 from the origin, 1.1 outside the curve and still
    // under the stroke. At 72.5 it is about 102.5 away, which is clear of it.
    EXPECT_TRUE(ThreadRoute::crosses(arc, {{71.5, 71.5, 10, 10}}));
    EXPECT_FALSE(ThreadRoute::crosses(arc, {{72.5, 72.5, 10, 10}}));
}
