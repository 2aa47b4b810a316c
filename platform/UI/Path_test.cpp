/*
 * Checks path geometry by numbers alone, with nothing drawn. Arcs are tested for direction, end
 * point and length, trimming for where the cuts fall, and shapes for their bounding boxes. Cases
 * sit in tables, and a failure prints the values that identify its row.
 */
#include <UI/Path.h>
#include <cmath>
#include <gtest/gtest.h>

using namespace ui;

namespace {
// The path must have at least one element, since back() on an empty list is undefined.
Point lastPoint(const Path& p) { return p.elements().back().p; }
bool near(Point a, Point b, double tolerance = 1e-6) { return std::hypot(a.x - b.x, a.y - b.y) <= tolerance; }
}

TEST(PathArcs, DirectionAndEndPointsFollowScreenAngles)
{
    struct Case {
        double start, end;
        bool clockwise;
        Point last;
        double length;   // of a radius-10 arc
    };
    const double r = 10, quarter = kPi * r / 2;
    const Case cases[] = {
        {-kPi / 2, 0, true, {10, 0}, quarter},              // 12 -> 3 o'clock, clockwise on screen
        {-kPi / 2, 0, false, {10, 0}, 3 * quarter},         // the long way round
        {-kPi / 2, 3 * kPi / 2, true, {0, -10}, 4 * quarter},   // a whole turn
        {0, kPi, true, {-10, 0}, 2 * quarter},
    };
    for (const auto& c : cases) {
        Path p = Path::arc({0, 0}, r, c.start, c.end, c.clockwise);
        EXPECT_TRUE(near(lastPoint(p), c.last)) << c.start << " -> " << c.end;
        // The tolerance is relative: a quarter is about 15.708 long, so it may be off by about
        // 0.031.
        EXPECT_NEAR(p.length(), c.length, c.length * 0.002) << c.start << " -> " << c.end;
    }
    // A clockwise quarter from the top passes through the top-right, not the top-left.
    Path q = Path::arc({0, 0}, r, -kPi / 2, 0, true);
    Rect box = q.boundingBox();
    // Y grows downwards, so the top-right quarter spans x 0 to 10 and y -10 to 0.
    EXPECT_GE(box.minX(), -1e-9);
    EXPECT_LE(box.maxY(), 1e-9);
}

TEST(PathTrimming, StrokeStartAndEndCutAlongTheLength)
{
    Path p;
    p.moveTo({0, 0});
    p.lineTo({10, 0});
    p.lineTo({10, 10});   // 20 long
    struct Case {
        double from, to;
        Point first, last;
        double length;
    };
    const Case cases[] = {
        {0, 0.25, {0, 0}, {5, 0}, 5},
        {0.25, 0.75, {5, 0}, {10, 5}, 10},
        {0.5, 1, {10, 0}, {10, 10}, 10},
    };
    for (const auto& c : cases) {
        // Fractions are of the whole length: 0.25 to 0.75 runs from 5 to 15, which ends 5 down the
        // second line.
        Path t = p.trimmed(c.from, c.to);
        ASSERT_FALSE(t.isEmpty()) << c.from;
        EXPECT_TRUE(near(t.elements().front().p, c.first)) << c.from << "-" << c.to;
        EXPECT_TRUE(near(lastPoint(t), c.last)) << c.from << "-" << c.to;
        EXPECT_NEAR(t.length(), c.length, 1e-9);
    }
    // An empty or reversed range gives an empty path; it does not wrap round.
    EXPECT_TRUE(p.trimmed(0.6, 0.6).isEmpty());
    EXPECT_TRUE(p.trimmed(0.8, 0.2).isEmpty());
}

TEST(PathShapes, RoundedRectStaysInItsRectAndScales)
{
    Path rr = Path::roundedRect({0, 0, 40, 20}, 30);   // radius limited to half the height
    Rect box = rr.boundingBox();
    EXPECT_NEAR(box.width(), 40, 1e-9);
    EXPECT_NEAR(box.height(), 20, 1e-9);
    Path mark;
    mark.moveTo({0, 10});
    mark.lineTo({10, 18});
    mark.lineTo({24, 0});
    Rect scaled = mark.transformed(AffineTransform::scale(2, 2)).boundingBox();
    // The mark is 24 by 18, and doubling whole numbers is exact, so no tolerance is needed.
    EXPECT_EQ(scaled, (Rect{0, 0, 48, 36}));
}
