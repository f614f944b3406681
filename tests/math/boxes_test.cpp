/*
 * Checks the axis-aligned and the oriented box against exact values at their borders and against
 * slow reference answers for random input. The random tests build a box, ask it a question and
 * compare the reply with an oracle or with the box's own eight corners. Near-ties are skipped or
 * given a tolerance, because rounding may settle them either way. The last tests fit a box to
 * points and look at which axes the fit chooses.
 */
#include "vek_aabb.h"
#include "vek_array.h"
#include "vek_obb.h"
#include "vek_plane.h"

#include "support/distance_oracles.h"
#include "support/math_checks.h"

#include <array>

namespace vek::test {
namespace {

// Ordered comparisons with NaN are false, so an overlap test written as "not apart" would wrongly
// accept a box placed here.
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
// The vector holds half sizes, so the box spans -1 to 1 on each axis.
const AABB unitBox(Vector(1, 1, 1));

OBB randomBox(Random& random, float range) {
    return {random.rotation(), random.point(range), random.vector(0.2f, 1.5f)};
}

std::array<Point, 8> cornersOf(const OBB& box) {
    std::array<Point, 8> corners;
    for (int i = 0; i < 8; ++i)
        corners[i] = oracle::cornerOf(box, i);
    return corners;
}

TEST(AABB, BoundsAreInclusiveAndANaNIsNowhere) {
    for (int axis = 0; axis < 3; ++axis) {
        for (const float side : {-1.0f, 1.0f}) {
            // Puts a point on the current axis, on either side of the origin, with the other two
            // coordinates zero. Two boxes of half size 1 therefore touch at exactly 2, and a
            // half-size box at 0.5 just reaches the face at 1.
            const auto at = [&](float distance) {
                Point point;
                point[axis] = side * distance;
                return point;
            };
            EXPECT_TRUE(unitBox.intersects(AABB(at(2), {1, 1, 1})));
            EXPECT_FALSE(unitBox.intersects(AABB(at(2.000001f), {1, 1, 1})));
            EXPECT_FALSE(unitBox.intersects(AABB(at(notANumber), {1, 1, 1})));
            EXPECT_TRUE(unitBox.contains(AABB(at(0.5f), {0.5f, 0.5f, 0.5f})));
            EXPECT_FALSE(unitBox.contains(AABB(at(0.51f), {0.5f, 0.5f, 0.5f})));
            EXPECT_TRUE(unitBox.contains(at(1)));
            EXPECT_FALSE(unitBox.contains(at(1.000001f)));
            EXPECT_EQ(unitBox.getDistanceTo(at(1)), 0);
            EXPECT_EQ(unitBox.getDistanceTo(at(3)), 2);
            EXPECT_FALSE(OBB(Matrix(), at(notANumber), {1, 1, 1}).intersects(unitBox));
        }
    }
    // The point is 1 beyond the box in x and 1 beyond it in y, so the nearest spot is on an edge.
    EXPECT_FLOAT_EQ(unitBox.getDistanceTo({2, -2, 0}), std::sqrt(2.0f));
}

TEST(AABB, RayTestIsConservative) {
    // A ray of no length counts as a hit when its start is on the box.
    EXPECT_TRUE(unitBox.intersects(Point(1, 0, 0), Vector()));
    EXPECT_FALSE(unitBox.intersects(Point(5, 0, 0), Vector(1, 0, 0)));
    EXPECT_FALSE(unitBox.intersects(Point(0, 0, -5), Vector(1, 1, 0)));
    // The vector gives a direction, not a reach: the box is entered only after 40 times its
    // length.
    EXPECT_TRUE(unitBox.intersects(Point(0, 0, -5), Vector(0, 0, 0.1f)));
    EXPECT_TRUE(unitBox.intersects(Point(5, 5, 0), Vector(-1, 0, 0))); // Passes beside the box.
}

TEST(AABB, LineDistanceMatchesBruteForceForEveryPatternOfZeroComponents) {
    Random random;
    for (int trial = 0; trial < 4000; ++trial) {
        const AABB box{random.point(), random.vector(0.1f, 1)};
        // The low three bits of the trial choose which components survive. Trial 5 keeps x and z,
        // and multiples of 8 leave a line of no length.
        const Vector kept(trial & 1, trial >> 1 & 1, trial >> 2 & 1);
        const LineSegment line{random.point(2), random.direction().multiplyComponentWise(kept)};
        const OBB same(Matrix(), box.getOrigin(), box.getExtent());
        // Turns 10 units of length into a line parameter: an extent 0.5 long gives 20. The lower
        // bound avoids dividing by zero when the extent is zero.
        const double reach = 10 / std::max(line.getExtent().getLength(), 1e-6f);

        float t = notANumber;
        Vector closest;
        const float squared = box.getSquaredDistanceTo(line, &t, &closest[0], &closest[1], &closest[2]);
        ASSERT_NEAR(squared, oracle::squaredDistanceAlong(line, same, -reach, reach), 1e-4) << trial;
        // The closest point is relative to the box's centre, so the origin is added before it is
        // compared.
        ASSERT_NEAR(line.getPointAt(t).getSquaredDistanceTo(box.getOrigin() + closest), squared, 1e-4)
            << trial;
        ASSERT_LT(box.getDistanceTo(box.getOrigin() + closest), 1e-5f) << trial;

        Vector withoutParameter;
        box.getSquaredDistanceTo(line, nullptr, &withoutParameter[0], &withoutParameter[1],
                                 &withoutParameter[2]);
        ASSERT_EQ(withoutParameter, closest);
    }
}

TEST(AABB, ALineAlongAnAxisIsMeasuredWhereItLeavesTheBox) {
    float t = 0;
    Vector closest;
    const AABB box({10, 0, 0}, {1, 1, 1});
    const LineSegment line(Point(0, 3, 0), Vector(1, 0, 0));
    // The line runs 2 above the box and is equally near from t = 9 to t = 11. The far end of that
    // stretch is the expected answer, again with the closest point measured from the centre.
    EXPECT_EQ(box.getSquaredDistanceTo(line, &t, &closest[0], &closest[1], &closest[2]), 4);
    EXPECT_EQ(t, 11);
    EXPECT_EQ(closest, Vector(1, 1, 0));
}

TEST(OBB, QueriesAgreeWithItsCorners) {
    Random random;
    int overlaps = 0;
    int enclosures = 0;
    for (int trial = 0; trial < 3000; ++trial) {
        OBB outer = randomBox(random, 1.5f);
        const OBB box = randomBox(random, 1.5f);
        // Gaps this close to zero are left out, since rounding could turn a touch into either
        // answer.
        if (const double gap = oracle::separation(outer, box); std::abs(gap) > 1e-4) {
            ASSERT_EQ(outer.intersects(box), gap < 0) << trial;
            overlaps += gap < 0;
        }

        // Growing the outer box comes after the overlap check, which uses its first size, and
        // makes full enclosures common enough to be tested.
        outer.enlarge(1.5f);
        const Plane plane{random.point(2), random.direction()};
        Vector extent;
        int inside = 0;
        int inFront = 0;
        for (const Point& corner : cornersOf(box)) {
            ASSERT_EQ(outer.contains(corner), oracle::squaredDistance(corner, outer) == 0) << trial;
            inside += outer.contains(corner);
            inFront += plane.getNormalProjection(corner) > 0;
            for (int axis = 0; axis < 3; ++axis)
                extent[axis] = std::max(extent[axis], corner[axis] - box.getOrigin()[axis]);
        }
        ASSERT_EQ(outer.contains(box), inside == 8) << trial;
        // Zero or eight corners in front means the box lies wholly on one side. Three in front
        // gives a remainder of 3, so the plane must cut it.
        ASSERT_EQ(box.intersects(plane), inFront % 8 != 0) << trial;
        ASSERT_TRUE(isNear(box.getAABB().getExtent(), extent));
        enclosures += inside == 8;
    }
    // Guards the test itself: overlapping, other and enclosed pairs must each turn up more than
    // 100 times.
    EXPECT_GT(std::min({overlaps, 3000 - overlaps, enclosures}), 100);
}

TEST(OBB, FitRecoversARotatedBox) {
    Random random;
    for (int trial = 0; trial < 300; ++trial) {
        auto corners = cornersOf({random.rotation(), random.point(5), {1, 2, 3}});
        OBB fitted = OBB::findOBB(corners.data(), 8);
        // The fit may return the axes in any order, so the half sizes are sorted before the
        // comparison.
        std::array extents{fitted.getExtent()[0], fitted.getExtent()[1], fitted.getExtent()[2]};
        std::sort(extents.begin(), extents.end());
        ASSERT_TRUE(isNear(Vector(extents.data()), {1, 2, 3}, 1e-4f));
        ASSERT_NEAR(fitted.getBase().getDeterminant(), 1, 1e-5f);

        Array<Point*> pointers;
        for (Point& corner : corners)
            pointers.append(&corner);
        ASSERT_EQ(OBB::findOBB(pointers).getBase(), fitted.getBase());

        // A little slack, so that corners lying right on the faces are not lost to rounding.
        fitted.scale(1.0001f);
        for (const Point& corner : corners)
            ASSERT_TRUE(fitted.contains(corner));
    }
}

TEST(OBB, FitPrefersTheAlignedBoxOnlyWhenItIsSmaller) {
    const auto corners = cornersOf({Matrix(), {1, 2, 3}, {1, 2, 4}});
    // Both boxes are equally small here, and the fit keeps its own axes, seen in the two flipped
    // signs.
    EXPECT_EQ(OBB::findOBB(corners.data(), 8).getBase(), Matrix::diagonal(-1, 1, -1));

    // Two more points on a diagonal tilt the principal axes.
    std::array<Point, 10> points{corners[0], corners[7]};
    // The doubled corners shift the weight but not the outline, so the aligned box is still exact
    // and now beats the tilted one.
    std::copy(corners.begin(), corners.end(), points.begin() + 2);
    const OBB box = OBB::findOBB(points.data(), 10);
    EXPECT_EQ(box.getBase(), Matrix());
    EXPECT_EQ(box.getOrigin(), Point(1, 2, 3));
    EXPECT_EQ(box.getExtent(), Vector(1, 2, 4));
}

} // namespace
} // namespace vek::test
