/*
 * Checks distances and crossings among points, segments and triangles. Random trials compare each
 * result with a brute-force oracle, then feed the returned parameters back in to see that the
 * points they name really are that far apart. Small fixed cases pin down what random input seldom
 * meets, such as ties, parallel lines, shapes of no length and extreme sizes. Output parameters
 * start at values a correct answer would not leave there, so a missing write shows up.
 */
#include "vek_linesegment.h"
#include "vek_triangle.h"

#include "support/distance_oracles.h"
#include "support/math_checks.h"

namespace vek::test {
namespace {

const Triangle unitTriangle(Point(0, 0, 0), Point(1, 0, 0), Point(0, 1, 0));

Triangle randomTriangle(Random& random) {
    // Draws again until the normal was longer than 0.1 before normalising, which keeps out slivers
    // whose normal would be mostly rounding error.
    for (;;) {
        const Triangle triangle{random.point(), random.point(), random.point()};
        if (triangle.getNormal().getOriginalLength() > 0.1f)
            return triangle;
    }
}

// The parameters weigh the two edges from the first vertex, so their sum may not pass 1. Only the
// sum has slack for rounding.
bool isInTriangle(float s, float t) {
    return s >= 0 && t >= 0 && s + t <= 1 + 1e-6f;
}

TEST(LineSegment, PointDistance) {
    const LineSegment segment(Point(), Vector(2, 0, 0));
    const struct {
        Point point;
        // The parameter is clamped to the segment: (5, 0, 0) is measured from the end at (2, 0,
        // 0), giving 3 squared and t = 1.
        float squared, t;
    } cases[] = {{{1, 1, 0}, 1, 0.5f}, {{-1, 0, 0}, 1, 0}, {{5, 0, 0}, 9, 1}};
    for (const auto& expected : cases) {
        float t = -1;
        EXPECT_EQ(segment.getSquaredDistanceTo(expected.point, &t), expected.squared);
        EXPECT_EQ(t, expected.t);
    }

    float untouched = 7;
    // A segment of no length is treated as its start point, and the parameter is not written, so a
    // caller must set it beforehand.
    EXPECT_EQ(LineSegment().getSquaredDistanceTo(Point(3, 4, 0), &untouched), 25);
    EXPECT_EQ(untouched, 7);
}

TEST(LineSegment, SegmentDistanceMatchesBruteForceAlsoWhenParallelOrOfNoLength) {
    Random random;
    for (int trial = 0; trial < 6000; ++trial) {
        const Vector extent = random.vector(2);
        const Vector parallel = extent * random.real(-3, 3);
        // Picked by the trial modulo 6: two free pairs, a parallel pair, then the second, the
        // first and both without length.
        const Vector pairs[][2] = {{extent, random.vector(2)}, {extent, random.vector(2)},
                                   {extent, parallel},         {extent, Vector()},
                                   {Vector(), extent},         {Vector(), Vector()}};
        const LineSegment a(random.point(), pairs[trial % 6][0]);
        const LineSegment b(random.point(), pairs[trial % 6][1]);

        float s = -1, t = -1;
        const float squared = a.getSquaredDistanceTo(b, &s, &t);
        ASSERT_NEAR(squared, oracle::squaredDistanceAlong(a, b), 1e-5) << trial;
        // This holds for a segment of no length too, since any parameter then names the same
        // point.
        ASSERT_NEAR(a.getPointAt(s).getSquaredDistanceTo(b.getPointAt(t)), squared, 1e-5) << trial;
    }
}

TEST(LineSegment, ParallelSegmentsWhoseDeterminantIsRoundingNoiseAreMeasuredRight) {
    const LineSegment segment(Point(), Vector(0.1f, 0.7f, 0));
    // The second extent is three times the first, so the lines are parallel, one unit apart in z,
    // and overlap. Rounding can leave a small determinant that must not be taken for a real angle.
    EXPECT_NEAR(segment.getSquaredDistanceTo({Point(-0.1f, -0.7f, 1), Vector(0.3f, 2.1f, 0)}), 1, 1e-6f);
}

TEST(LineSegment, ParallelSegmentsAreMeasuredAtTheStartOfTheOther) {
    const LineSegment segment(Point(), Vector(4, 0, 0));
    // Many pairs of points are equally near. The start of the other segment must win whichever way
    // it runs, and x = 1 on a length of 4 gives s = 0.25.
    for (const float length : {2.0f, -2.0f}) {
        float s = -1, t = -1;
        EXPECT_EQ(segment.getSquaredDistanceTo({Point(1, 1, 0), Vector(length, 0, 0)}, &s, &t), 1);
        EXPECT_EQ(s, 0.25f);
        EXPECT_EQ(t, 0);
    }
}

TEST(Triangle, PointDistanceMatchesBruteForceAlsoWithoutArea) {
    Random random;
    for (int trial = 0; trial < 6000; ++trial) {
        Triangle triangle = randomTriangle(random);
        // Every tenth trial copies a vertex, often onto another one, which collapses the triangle
        // to a line.
        if (trial % 10 == 0)
            triangle.setVertex(random.index(3), triangle.getVertex(random.index(3)));
        const Point point = random.point();

        float s = -1, t = -1;
        const float squared = triangle.getSquaredDistanceTo(point, &s, &t);
        ASSERT_NEAR(squared, oracle::squaredDistance(point, triangle), 1e-5) << trial;
        ASSERT_NEAR(triangle.getClosestPoint(point).getSquaredDistanceTo(point), squared, 1e-5) << trial;
        ASSERT_TRUE(isInTriangle(s, t)) << trial;
    }
}

TEST(Triangle, ASmallDistanceToAHugeTriangleStaysPrecise) {
    const Triangle ground(Point(-1000, 0, -1000), Point(0, 0, 1000), Point(1000, 0, -1000));
    // Squares of these coordinates reach a million, where neighbouring floats are 0.0625 apart.
    // Subtracting such squares would swallow the expected 0.01.
    EXPECT_NEAR(ground.getSquaredDistanceTo(Point(3.3f, 0.1f, 7.7f)), 0.01f, 1e-6f);
}

TEST(Triangle, SegmentDistanceAndCrossingMatchBruteForce) {
    Random random;
    int crossings = 0;
    for (int trial = 0; trial < 6000; ++trial) {
        const Triangle triangle = randomTriangle(random);
        const Vector free = random.vector(2);
        // By the trial modulo 4: two free segments, one parallel to the triangle's plane and one
        // of no length.
        const Vector extents[] = {free, free, triangle.getNormal().getPerpendicularProjection(free),
                                  Vector()};
        const LineSegment segment(random.point(), extents[trial % 4]);
        const double expected = oracle::squaredDistanceAlong(segment, triangle);

        float along = -1;
        const bool crosses = triangle.intersects(segment, &along);
        ASSERT_EQ(crosses, expected < 1e-12) << trial;
        if (crosses) {
            ASSERT_LT(oracle::squaredDistance(segment.getPointAt(along), triangle), 1e-9) << trial;
            ++crossings;
        } else {
            // A miss overwrites the parameter with maxFloat instead of leaving it alone.
            ASSERT_EQ(along, maxFloat);
        }

        // The dot product is the sine of the angle to the plane. Crossings this shallow skip the
        // distance checks below, but shallow misses still get them.
        const bool grazes = std::abs(triangle.getNormal().dot(Direction(segment.getExtent()))) < 0.03f;
        if (crosses && grazes)
            continue;
        float r = -1, s = -1, t = -1;
        const float squared = triangle.getSquaredDistanceTo(segment, &r, &s, &t);
        ASSERT_NEAR(squared, expected, 1e-5) << trial;
        ASSERT_NEAR(segment.getPointAt(r).getSquaredDistanceTo(triangle.getPointAt(s, t)), squared, 1e-5)
            << trial;
        ASSERT_TRUE(r >= 0 && r <= 1 && isInTriangle(s, t)) << trial;
    }
    EXPECT_GT(crossings, 50);
}

TEST(Triangle, CrossingIncludesTheBoundaryButNotThePlane) {
    // Two points give a start and an end, while a point and a vector give a start and an extent.
    // This segment ends right on the slanted edge, where the parameters sum to 1.
    EXPECT_TRUE(unitTriangle.intersects({Point(0.5f, 0.5f, 1), Point(0.5f, 0.5f, 0)}));
    EXPECT_TRUE(unitTriangle.intersects({Point(0, 0, 0), Point(0, 0, 1)}));
    // It runs through the triangle but within its plane, which does not count as a crossing.
    EXPECT_FALSE(unitTriangle.intersects({Point(-1, 0.25f, 0), Point(1, 0.25f, 0)}));
}

TEST(Triangle, CrossingAnswersAlikeAtEveryScale) {
    for (const float size : {0.002f, 0.006f, 0.02f, 1.0f, 20000.0f}) {
        const Triangle triangle(Point(0, 0, 0), Point(size, 0, 0), Point(0, size, 0));
        const Point middle(0.25f * size, 0.25f * size, 0);
        float along = -1;
        EXPECT_TRUE(triangle.intersects({middle + Vector(0, 0, size), middle - Vector(0, 0, size)}, &along))
            << size;
        EXPECT_EQ(along, 0.5f) << size;
        // The tilt is a ten-millionth of the size, so the limit for calling a segment parallel has
        // to scale with the triangle.
        const Vector inPlane(size, size * 1e-7f, size * 1e-7f);
        EXPECT_FALSE(triangle.intersects({middle - inPlane, middle + inPlane})) << size;
    }
}

TEST(Triangle, SupportPrefersTheLaterVertexOnATie) {
    EXPECT_EQ(unitTriangle.support({-1, -1, 0}, {}), unitTriangle.getVertex(0));
    // Vertices 0 and 1 both score 0 here, and the later one is expected. The next two lines tie as
    // well, while the line above has a single best vertex.
    EXPECT_EQ(unitTriangle.support({0, -1, 0}, {}), unitTriangle.getVertex(1));
    EXPECT_EQ(unitTriangle.support({-1, 0, 0}, {}), unitTriangle.getVertex(2));
    EXPECT_EQ(unitTriangle.support({1, 1, 0}, {}), unitTriangle.getVertex(2));
}

} // namespace
} // namespace vek::test
