/*
 * Checks how planes are built, compared, crossed by lines and fitted to points, with the
 * eigenvector solver behind protected access tested directly. Most cases are small enough to work
 * out by hand, and the fit uses random frames.
 */
#include "vek_plane.h"

#include "support/math_checks.h"
#include "vek_triangle.h"

namespace vek::test {
namespace {

TEST(Plane, ConstructorsNormalizeOrGiveTheInvalidPlane) {
    // The equation 2x + 4 = 0 is divided by 2, giving x = -2, so the point at x = -5 projects to
    // -3.
    const Plane plane(2, 0, 0, 4);
    EXPECT_EQ(plane.getPoint(), Point(-2, 0, 0));
    EXPECT_EQ(plane.getNormalProjection({-5, 1, 1}), -3);
    EXPECT_EQ((-plane).getNormalProjection({-5, 1, 1}), 3);
    EXPECT_EQ(Plane(Point(-2, 7, 7), Vector(4, 0, 0)), plane);
    EXPECT_EQ(Plane(Point(-2, 0, 0), Point(-2, 2, 0), Point(-2, 0, 2)), plane);
    EXPECT_EQ(Triangle(Point(-2, 0, 0), Vector(0, 0, 1), Vector(0, 1, 0)).getPlane(), -plane);

    const Point same[] = {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}};
    EXPECT_TRUE(plane.isValid());
    // None of these inputs fixes a normal: a zero vector, repeated points, or three points in a
    // row.
    for (const Plane& invalid : {Plane(0, 0, 0, 5), Plane(Point(1, 1, 1), Direction()), Plane(same, 2),
                                 Plane(same, 3), Plane(Point(0, 0, 1), Point(1, 0, 1), Point(2, 0, 1))})
        EXPECT_FALSE(invalid.isValid());
}

TEST(Plane, CrossingsAndComparisons) {
    const Plane ground;
    float t = 7;
    EXPECT_FALSE(ground.getLineIntersection({0, 0, 1}, {1, 0, 1}, &t));
    EXPECT_EQ(t, 7);
    EXPECT_TRUE(ground.getLineIntersection({0, 0, 1}, {0, 0, 3}, &t));
    // The line is unbounded, so a crossing behind the start gives a negative parameter; a parallel
    // line leaves it untouched.
    EXPECT_EQ(t, -0.5f);
    EXPECT_TRUE(ground.intersectsLine({0, 0, 1}, {0, 0, -1}));
    // Ending on the plane is not enough; the two points must lie on opposite sides.
    EXPECT_FALSE(ground.intersectsLine({0, 0, 1}, {0, 0, 0}));

    const Plane raised(0, 0, 1, -0.5f);
    EXPECT_TRUE(ground.isParallellTo(raised));
    EXPECT_FALSE(ground.isEpsilonParallellTo(-ground, 2));
    // The offsets differ by exactly 0.5, so the tolerance itself is excluded.
    EXPECT_FALSE(ground.epsilonEquals(raised, 0.5f));
    EXPECT_TRUE(ground.epsilonEquals(raised, 0.51f));
}

TEST(Plane, FitFindsTheMiddleOfAThinSlab) {
    Random random;
    for (int trial = 0; trial < 300; ++trial) {
        const Frame frame = random.frame(5);
        Point points[8];
        for (int i = 0; i < 8; ++i)
            points[i] = frame.transformToParent(Point(i & 1 ? 1 : -1, i & 2 ? 2 : -2, i & 4 ? 0.1f : -0.1f));

        const Plane plane(points, 8);
        // The slab is thinnest along its local z. The normal may point either way, hence the
        // absolute values.
        ASSERT_TRUE(isNear(frame.transformToLocal(plane.getNormal()).abs(), {0, 0, 1}, 1e-4f));
        ASSERT_LT(plane.getDistanceTo(frame.getOrigin()), 1e-4f);
    }
}

TEST(Plane, EigenvectorsAreSortedByFallingEigenvalue) {
    struct Solver : Plane {
        using Plane::solveEigen3;
    };
    Point values;
    // The vectors follow their values: y for 3, z for 2, x for 1.
    EXPECT_EQ(Solver::solveEigen3(Matrix::diagonal(1, 3, 2), values),
              Matrix({0, -1, 0}, {0, 0, 1}, {1, 0, 0}));
    EXPECT_EQ(values, Point(3, 2, 1));

    // A matrix that never converges.
    EXPECT_EQ(Solver::solveEigen3(Matrix().scale(std::numeric_limits<float>::quiet_NaN()), values), Matrix());
    // The failed solve returned the identity and left the values of the first call in place.
    EXPECT_EQ(values, Point(3, 2, 1));
}

} // namespace
} // namespace vek::test
