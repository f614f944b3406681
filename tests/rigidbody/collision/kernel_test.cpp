/*
 * Tests GjkContext, which finds the separation of two convex shapes and casts one against another,
 * by comparing it with closed forms and slower oracles. The distance tests build a context that
 * runs its search at once and then read the separation, the simplex mask or the witness points.
 * The cast tests go through the static cast() or call rayCast() on a context that has not run.
 * Solid and gapBetween() give the oracles one view of boxes and capsules, so one template can
 * check the pairings of both. Random trials skip near ties, where rounding could decide the
 * answer.
 */
#include "rigidbody/vek_gjkcontext.h"

#include "support/distance_oracles.h"
#include "support/math_checks.h"

#include <optional>

namespace vek::test {
namespace {

using Polyhedron = RBConvexPolyhedronGeometry;
using PolyhedronPair = GjkContext<Polyhedron, Polyhedron>;
using PolyhedronAndPoint = GjkContext<Polyhedron, GjkFixedPoint>;

constexpr int noLimit = 1000;
const Direction alongX(1, 0, 0);

// Gives the oracles the same box in the same place: the frame supplies axes and centre, and the
// corner supplies the half extents.
OBB placed(const RBBoxGeometry& box, const Frame& frame) {
    return {frame.getBase(), frame.getOrigin(), Vector(box.getCorner())};
}

struct Hit {
    // No cast returns a negative length, so a value still at -1 shows that nothing was written.
    float length = -1;
    Point point;
    Direction normal;
};

// Casts from the origin along x.
template <typename A, typename B>
bool cast(const A& moving, const B& target, const Frame& targetFrame, Hit& hit, float maxLength = 100,
          int maxIterations = 10) {
    // The moving shape starts at the origin without rotation, so the hit length is also the x
    // coordinate at which it stops.
    return GjkContext<A, B>::cast(alongX, Frame(), targetFrame, &moving, &target, {}, {}, maxIterations,
                                  maxLength, &hit.length, &hit.point, &hit.normal);
}

TEST(GjkDistance, RotatedBoxesMatchBruteForce) {
    Random random;
    int apart = 0;
    int overlapping = 0;
    for (int trial = 0; trial < 600; ++trial) {
        const RBBoxGeometry a(Point(random.vector(0.5f, 1.5f)));
        const RBBoxGeometry b(Point(random.vector(0.5f, 1.5f)));
        const Frame frameA = random.frame(2);
        const Frame frameB = random.frame(2);
        const double gap = oracle::separation(placed(a, frameA), placed(b, frameB));
        // Within 0.005 of touching, rounding may turn the answer either way, so such a pair proves
        // nothing about overlap.
        if (std::abs(gap) < 0.005)
            continue;

        // The search starts from a random corner of the box, because the start may change the path
        // but not the result.
        const PolyhedronPair gjk(frameA, frameB, &a, &b, a.getVertex(random.index(8)), {}, noLimit, true);
        // The same pair, with the second box passed as its own type rather than as a polyhedron
        // and with only 16 iterations, must reach the same verdict.
        const GjkContext<Polyhedron, RBBoxGeometry> byCorner(frameA, frameB, &a, &b, {}, {}, 16, true);
        ASSERT_EQ(gjk.overlaps(), gap < 0) << trial;
        ASSERT_EQ(byCorner.overlaps(), gap < 0) << trial;
        ++(gap < 0 ? overlapping : apart);

        const Vector separation = gjk.getSeparationVector();
        ASSERT_NEAR(separation.getLength(), oracle::distance(placed(a, frameA), placed(b, frameB)), 1e-3)
            << trial;
        // The search keeps the closest point it found, which must be the one its final simplex stands for.
        if (gap > 0) {
            // Compared exactly, since both sides should come from the same points. The computed
            // vector is in B's frame and has to be rotated into the world first.
            ASSERT_EQ(separation, frameB.transformToParent(gjk.computeVector(gjk.s_bits))) << trial;
        }

        Point onA, onB;
        // Each witness point is in the frame of its own shape, so it is checked against a box
        // placed at the identity. Taken to the world, B's point minus A's gives the separation,
        // which therefore leads from A to B.
        gjk.computeWitnessPoints(gjk.s_bits, onA, onB);
        ASSERT_LT(oracle::squaredDistance(onA, placed(a, Frame())), 1e-9) << trial;
        ASSERT_LT(oracle::squaredDistance(onB, placed(b, Frame())), 1e-9) << trial;
        ASSERT_TRUE(isNear(frameB.transformToParent(onB) - frameA.transformToParent(onA), separation, 1e-3f));
    }
    // Makes sure that the random poses exercised both outcomes more than 100 times.
    EXPECT_GT(std::min(apart, overlapping), 100);
}

TEST(GjkDistance, AQueryAnswersForItsOwnPoseAfterOneInANearbyPose) {
    Random random;
    const RBBoxGeometry a(Point(0.5f, 1, 1.5f));
    const RBBoxGeometry b(Point(1, 0.5f, 0.25f));
    for (int trial = 0; trial < 100; ++trial) {
        const Frame frameA = random.frame(2);
        // The boxes reach at most 1.87 and 1.15 from their origins, so this offset keeps them
        // apart and the separation is never trivially zero.
        Frame frameB(random.rotation(), frameA.getOrigin() + random.vector(4, 5));
        // Captures the frames by reference, so the same call asks about the moved pose once frameB
        // has changed.
        const auto separation = [&] {
            return PolyhedronPair(frameA, frameB, &a, &b, {}, {}, noLimit, true).getSeparationVector();
        };
        separation();
        Point moved = frameB.getOrigin();
        // Moves x by the smallest step a float can make, so the two poses are as close as they can
        // be without being equal.
        moved.setX(std::nextafter(moved.getX(), maxFloat));
        frameB.setOrigin(moved);
        const Vector afterNearby = separation();
        // An unrelated query comes between the two equal ones. If anything left over from an
        // earlier query influenced the answer, the exact comparison below would show it.
        PolyhedronPair(Frame(), Frame(), &a, &b, {}, {}, noLimit, true);
        ASSERT_EQ(afterNearby, separation()) << trial;
    }
}

TEST(GjkDistance, AlignedCubesOverlapAlthoughTheSimplexStaysFlat) {
    const RBBoxGeometry cube(Point(1, 1, 1));
    for (int x = -9; x <= 9; ++x) {
        for (int y = -9; y <= 9; ++y) {
            for (int z = -9; z <= 9; ++z) {
                // Quarters are exact in binary, so the offsets carry no rounding. At 8 * 0.25 = 2
                // the faces just touch, which counts as overlap; at 9 the gap is 0.25.
                const Frame offset(Point(x, y, z) * 0.25f);
                const PolyhedronPair gjk(Frame(), offset, &cube, &cube, {}, {}, noLimit, true);
                ASSERT_EQ(gjk.overlaps(), std::max({std::abs(x), std::abs(y), std::abs(z)}) < 9)
                    << x << ' ' << y << ' ' << z;
            }
        }
    }
}

TEST(GjkDistance, ASmallBoxRestingOnAWideFloorGetsTheFloorsNormal) {
    Random random;
    const RBBoxGeometry floor(Point(250, 1, 250));
    const RBBoxGeometry box(Point(0.5f, 0.5f, 0.5f));
    for (int trial = 0; trial < 500; ++trial) {
        // Odd trials turn the box freely. Even ones turn it about y only, so that a whole face
        // lies parallel to the floor and many pairs of points are equally close.
        Frame frame(trial % 2 ? random.rotation() : Matrix().rotate({0, random.real(), 0}));
        // The floor's top is at 1 and the extent reaches from the box's centre to its lowest
        // point, so the gap is 0.01 whatever the rotation.
        const float height = 1.01f + placed(box, frame).getAABBExtent().getY();
        frame.setOrigin({random.real(-200, 200), height, random.real(-200, 200)});

        const PolyhedronPair gjk(Frame(), frame, &floor, &box, {}, {}, noLimit, true);
        ASSERT_TRUE(isNear(gjk.getSeparationVector(), {0, 0.01f, 0}, 1e-3f)) << trial;
    }
}

TEST(GjkDistance, PointsAndCapsuleAxesMatchBruteForce) {
    Random random;
    const RBBoxGeometry box(Point(0.5f, 1, 1.5f));
    const RBSphereGeometry dot;
    for (int trial = 0; trial < 500; ++trial) {
        const Frame frame = random.frame(2.5f);
        const Point& point = frame.getOrigin();
        const double distance = std::sqrt(oracle::squaredDistance(point, placed(box, Frame())));

        // A fixed point has no geometry, so the pointer is null and the point itself stands in the
        // place of B's starting support.
        const PolyhedronAndPoint fixed(Frame(), Frame(), &box, nullptr, {}, point, 8, true);
        ASSERT_NEAR(fixed.getSeparationVector().getLength(), distance, 1e-3) << trial;
        // The sphere is placed with its centre on the same point, so both ways of asking must give
        // the same vector.
        const GjkContext<Polyhedron, RBSphereGeometry> sphere(Frame(), frame, &box, &dot, {}, point, 8, true);
        ASSERT_TRUE(isNear(sphere.getSeparationVector(), fixed.getSeparationVector(), 1e-3f)) << trial;

        // The radius of 5 would swallow the box if it counted. The expected distance is that to
        // the bare axis, which shows that GjkAxis leaves the radius out.
        const RBCapsuleGeometry capsule(random.vector(), 5);
        const LineSegment axis =
            frame.transformToParent(LineSegment(Point(-capsule.getExtent()), Point(capsule.getExtent())));
        const GjkContext<Polyhedron, GjkAxis<RBCapsuleGeometry>> gjk(Frame(), frame, &box, &capsule, {}, {},
                                                                     16, true);
        ASSERT_NEAR(gjk.getSeparationVector().getLength(),
                    std::sqrt(oracle::squaredDistanceAlong(axis, placed(box, Frame()))), 1e-3)
            << trial;
    }
}

TEST(GjkDistance, SimplexFeaturesAreTheVerticesOfTheClosestFeature) {
    const RBBoxGeometry cube(Point(1, 1, 1));
    // A point beyond a corner is closest to one vertex, beyond an edge to two, and beyond a face
    // to the three of a triangle in it.
    const struct {
        Point point;
        unsigned vertexCount;
    } cases[] = {{{2, 2, 2}, 1}, {{2, 2, 0.3f}, 2}, {{2, 0.6f, 0.3f}, 3}};
    for (const auto& expected : cases) {
        const PolyhedronAndPoint gjk(Frame(), Frame(), &cube, nullptr, {}, expected.point, 8, true);
        Set<Polyhedron::Support> features;
        gjk.getSimplexFeatures(features);
        EXPECT_EQ(features.getCount(), expected.vertexCount);
        for (const Polyhedron::Support& feature : features) {
            // The vertices must share the coordinate 1 on the axes that define the feature: three
            // axes for a corner, two for an edge and one for a face.
            for (unsigned axis = 0; axis + expected.vertexCount < 4; ++axis)
                EXPECT_EQ(feature.vertex->point[axis], 1);
        }
    }
}

TEST(GjkDistance, EndsOnItsLimitAndOnBadInput) {
    RBBoxGeometry cube(Point(1, 1, 1));
    // Runs one query and returns its simplex mask: 0 before any search, and GjkSimplex::full when
    // the point is inside.
    const auto maskOf = [&](const Point& point, Polyhedron::Support hint, int limit, bool runNow) {
        return PolyhedronAndPoint(Frame(), Frame(), &cube, nullptr, hint, point, limit, runNow).s_bits;
    };
    EXPECT_EQ(maskOf({3, 0.1f, 0.2f}, {}, noLimit, false), 0);
    EXPECT_EQ(maskOf({3, 0.1f, 0.2f}, {}, 1, true), 1);
    // NaN compares false with everything, so the search must stop by itself here; the limit is too
    // large to end it in reasonable time. It must not claim an overlap either.
    EXPECT_NE(maskOf({std::numeric_limits<float>::quiet_NaN(), 0, 0}, {}, INT32_MAX, true), GjkSimplex::full);

    // The hint is taken before the corner changes, so it belongs to the smaller cube. The point at
    // x = 3 is outside that cube but inside the one of half size 4, so a full simplex shows that
    // the new corners decided.
    const Polyhedron::Support freed = cube.getVertex(5);
    cube.setCorner({4, 4, 4});
    EXPECT_EQ(maskOf({3, 0.1f, 0.2f}, freed, noLimit, true), GjkSimplex::full);
}

TEST(GjkCast, SphereAgainstSphereMatchesTheClosedForm) {
    Random random;
    const RBSphereGeometry sphere(1);
    for (float offset = 0; offset <= 1.5f; offset += 0.125f) {
        const Point centre(5, offset, 0);
        // Spheres of radius 1 touch when their centres are 2 apart. At an offset of 1.5 this gives
        // x = 5 - sqrt(4 - 2.25) = 3.68.
        const Point stop(5 - std::sqrt(4 - square(offset)), 0, 0);
        Hit hit;
        ASSERT_TRUE(cast(sphere, sphere, Frame(random.rotation(), centre), hit));
        EXPECT_NEAR(hit.length, stop.getX(), 0.005f);
        EXPECT_TRUE(isNear(hit.point, stop.getMidpointTo(centre), 0.01f));
        // The normal leads from the target's centre towards the moving sphere, so it points out of
        // the target.
        EXPECT_TRUE(isNear(hit.normal, Direction(stop - centre), 0.05f));
    }
}

TEST(GjkCast, MissesWriteNothing) {
    const RBSphereGeometry sphere(1);
    const Frame ahead(Point(5, 0, 0));
    Hit hit;
    // In turn the target is 0.1 too far to the side, behind the start, and past the end of the
    // range. Contact comes after exactly 3, and cast() refuses a hit that is as long as the range.
    EXPECT_FALSE(cast(sphere, sphere, Frame(Point(5, 2.1f, 0)), hit));
    EXPECT_FALSE(cast(sphere, sphere, Frame(Point(-5, 0, 0)), hit));
    EXPECT_FALSE(cast(sphere, sphere, ahead, hit, 2.9f));
    EXPECT_FALSE(cast(sphere, sphere, ahead, hit, 3));
    EXPECT_EQ(hit.length, -1);

    // Only the driver wants the hit strictly within the range.
    GjkContext<RBSphereGeometry, RBSphereGeometry> gjk(Frame(), ahead, &sphere, &sphere, {}, {}, 10, false);
    // rayCast() itself accepts a hit at exactly 3. It also takes null for results that the caller
    // does not want.
    EXPECT_TRUE(gjk.rayCast(alongX, nullptr, nullptr, nullptr, 3));
}

TEST(GjkCast, AStartInOverlapHitsAtOnceWithoutANormal) {
    const RBSphereGeometry sphere(1);
    for (const Point& centre : {Point(), Point(-0.5f, 0.7f, 0.2f)}) {
        // The normal starts as a unit vector, so finding it zero proves that the cast overwrote
        // it.
        Hit hit{.length = -1, .point = {}, .normal = Direction(0, 1, 0)};
        ASSERT_TRUE(cast(sphere, sphere, Frame(centre), hit));
        EXPECT_EQ(hit.length, 0);
        EXPECT_TRUE(hit.normal.isZero());
    }
}

TEST(GjkCast, ABoxStopsWhereItTouchesAPolyhedronAndNeverBeyond) {
    Random random;
    const RBBoxGeometry box(Point(0.5f, 0.7f, 0.9f));
    // The same box seen through its base class, so the target is handled as a general polyhedron
    // while the moving shape keeps the box's own type.
    const Polyhedron& target = box;
    for (int trial = 0; trial < 300; ++trial) {
        const Frame frame{random.rotation(), Point(6, 0, 0) + random.vector(0.6f)};
        const auto gapAfter = [&](float length) {
            return oracle::separation(placed(box, Frame(Point(length, 0, 0))), placed(box, frame));
        };
        Hit hit;
        ASSERT_TRUE(cast(box, target, frame, hit, 100, noLimit)) << trial;
        ASSERT_NEAR(gapAfter(hit.length), 0, 0.004) << trial;
        ASSERT_LT(oracle::squaredDistance(hit.point, placed(box, frame)), square(0.004f)) << trial;

        // A small budget only lets the cast run on while it comes closer.
        Hit early;
        ASSERT_TRUE(cast(box, target, frame, early, 100, 2)) << trial;
        // Stopping early would be harmless to a caller, but going too far would leave the shapes
        // interlocked. The limit on overlap is therefore much tighter, at 1e-5, than the 0.004
        // allowed for the gap.
        ASSERT_GT(gapAfter(early.length), -1e-5) << trial;
        ASSERT_NEAR(gapAfter(early.length), 0, 0.004) << trial;
    }
}

/// A box or a capsule where it stands, as the oracles see it.
struct Solid {
    // Set for a box, whose axis and radius are then unused. When it is empty, the solid is the set
    // of points within the radius of the axis.
    std::optional<OBB> box;
    LineSegment axis;
    double radius = 0;
};

Solid solidOf(const RBBoxGeometry& box, const Frame& frame) {
    return {placed(box, frame), {}, 0};
}

Solid solidOf(const RBCapsuleGeometry& capsule, const Frame& frame) {
    const Vector& extent = capsule.getExtent();
    return {std::nullopt, frame.transformToParent(LineSegment(Point(-extent), Point(extent))),
            capsule.getRadius()};
}

/// Minus the depth where they overlap.
double gapBetween(const Solid& a, const Solid& b) {
    if (a.box && b.box)
        return oracle::separation(*a.box, *b.box);
    // The radius of a box is 0, so the same subtraction serves each pairing. Once a capsule's axis
    // enters the other solid the distance stays 0 and the result stays at minus the radii, so it
    // tells that they overlap but not how deeply.
    const double squared = a.box   ? oracle::squaredDistanceAlong(b.axis, *a.box)
                           : b.box ? oracle::squaredDistanceAlong(a.axis, *b.box)
                                   : oracle::squaredDistanceAlong(a.axis, b.axis);
    return std::sqrt(squared) - a.radius - b.radius;
}

double distanceTo(const Point& point, const Solid& solid) {
    if (solid.box)
        return std::sqrt(oracle::squaredDistance(point, *solid.box));
    // Inside the capsule the difference is negative, and it is cut to 0 to agree with a distance.
    return std::max(0.0, std::sqrt(oracle::squaredDistance(point, solid.axis)) - solid.radius);
}

// The unused pointer only selects the overload, since functions cannot be overloaded by their
// return type alone.
RBBoxGeometry randomShape(Random& random, const RBBoxGeometry*) {
    return RBBoxGeometry(Point(random.vector(0.2f, 1.2f)));
}

RBCapsuleGeometry randomShape(Random& random, const RBCapsuleGeometry*) {
    return {random.vector(), random.real(0.1f, 0.6f)};
}

// A cast with the budget of the shape casts, which a hard case outruns, against the gap as the oracles find
// it along the whole path.
template <typename A, typename B>
void checkCastsAgainstTheOracles(int seed) {
    constexpr float maxLength = 20;
    constexpr float tolerance = 0.005f;
    Random random(seed);
    int hits = 0;
    int misses = 0;
    for (int trial = 0; trial < 1000; ++trial) {
        const A moving = randomShape(random, static_cast<const A*>(nullptr));
        const B target = randomShape(random, static_cast<const B*>(nullptr));
        const Matrix turn = random.rotation();
        const Frame targetFrame(random.rotation(), Point(6, 0, 0) + random.vector(2));
        const Solid still = solidOf(target, targetFrame);
        const auto gapAfter = [&](double length) {
            return gapBetween(solidOf(moving, Frame(turn, Point(static_cast<float>(length), 0, 0))), still);
        };
        // Two convex shapes on a straight path come closer and then part again, with no second
        // dip, so the least gap alone decides whether they ever touch.
        const double low = oracle::findLeast(gapAfter, 0, maxLength, 1e-5);
        const double closest = gapAfter(low);
        // Leaves out casts that begin in or near contact, those that graze or miss by less than
        // 0.01, and those still closing in at the end of the range.
        if (gapAfter(0) < 0.01 || std::abs(closest) < 0.01 || low > maxLength - 0.1)
            continue;

        Hit hit;
        const bool isHit = GjkContext<A, B>::cast(alongX, Frame(turn), targetFrame, &moving, &target, {}, {},
                                                  10, maxLength, &hit.length, &hit.point, &hit.normal);
        ASSERT_EQ(isHit, closest < 0) << trial << " at " << hit.length << ", closest " << closest;
        if (!isHit) {
            ++misses;
            continue;
        }
        ++hits;
        ASSERT_NEAR(gapAfter(hit.length), 0, tolerance) << trial;
        ASSERT_LT(distanceTo(hit.point, still), tolerance) << trial;
        // The hit point has to lie on both shapes, so it is also measured against the moving one
        // at the place where it stopped.
        ASSERT_LT(distanceTo(hit.point, solidOf(moving, Frame(turn, Point(hit.length, 0, 0)))), tolerance)
            << trial;
        // Only an outward normal of B at the point leads straight away from it.
        ASSERT_NEAR(distanceTo(hit.point + hit.normal * 0.1f, still), 0.1, 0.01) << trial;
    }
    EXPECT_GT(std::min(hits, misses), 200);
}

TEST(GjkCast, HitsOnlyWhatItTouchesWhereItTouches) {
    // The four calls cover both shapes in both roles, since the moving shape and the target are
    // treated differently. Separate seeds give each its own set of poses.
    checkCastsAgainstTheOracles<RBBoxGeometry, RBBoxGeometry>(1);
    checkCastsAgainstTheOracles<RBCapsuleGeometry, RBCapsuleGeometry>(2);
    checkCastsAgainstTheOracles<RBCapsuleGeometry, RBBoxGeometry>(3);
    checkCastsAgainstTheOracles<RBBoxGeometry, RBCapsuleGeometry>(4);
}

TEST(GjkCast, ASphereLandsOnATriangle) {
    Random random;
    const RBSphereGeometry sphere(0.5f);
    const Triangle triangle(Point(-4, 0, -4), Point(0, 0, 4), Point(4, 0, -4));
    for (int trial = 0; trial < 100; ++trial) {
        const Frame ground = random.frame(3);
        const Point start{random.real(), random.real(1, 6), random.real()};
        // Built without running the distance search, since rayCast() drives the iterations. The
        // triangle stays in the frame's plane y = 0, and the start is taken to the world with that
        // same frame.
        GjkContext<RBSphereGeometry, Triangle> gjk(Frame(ground.transformToParent(start)), ground, &sphere,
                                                   &triangle, {}, triangle.getVertex(0), 14, false);
        Hit hit;
        ASSERT_TRUE(gjk.rayCast(-ground.getYAxis(), &hit.length, &hit.point, &hit.normal, 100));
        // The centre stops one radius above the plane: from a height of 4 it travels 3.5.
        ASSERT_NEAR(hit.length, start.getY() - 0.5f, 0.002f);
        ASSERT_GT(Direction(Vector(hit.normal)).dot(ground.getYAxis()), 0.99f);
    }
}

} // namespace
} // namespace vek::test
