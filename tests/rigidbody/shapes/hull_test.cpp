/*
 * Feeds point clouds to the hull generator and checks that the result is a closed convex
 * polyhedron, close to its cloud, or empty after a failure. facesOf splits the flat index list
 * into faces, isClosedAndConvex examines how these join, and overshoot compares the reach of hull
 * and cloud. Hulls come out slightly smaller than their clouds, so sizes are compared with a
 * tolerance.
 */
#include "rigidbody/vek_convexhull.h"

#include "support/distance_oracles.h"
#include "support/math_checks.h"

#include <set>
#include <utility>
#include <vector>

namespace vek::test {
namespace {

using Cloud = std::vector<Point>;
using Face = std::vector<int>;

bool generate(ConvexHull& hull, const Cloud& cloud) {
    return hull.generate(cloud.data(), static_cast<unsigned>(cloud.size()));
}

// Each face ends with -1 in the polygon data: 0 1 2 -1 0 2 3 -1 gives two faces. The exchange
// stores the finished face and leaves an empty one for the next.
std::vector<Face> facesOf(const ConvexHull& hull) {
    std::vector<Face> faces;
    Face face;
    for (const int index : hull.getPolygonData()) {
        if (index == -1)
            faces.push_back(std::exchange(face, {}));
        else
            face.push_back(index);
    }
    return faces;
}

Cloud cornersOf(const OBB& box) {
    Cloud corners;
    for (int i = 0; i < 8; ++i)
        corners.push_back(oracle::cornerOf(box, i));
    return corners;
}

Cloud pointsOnSphere(Random& random, int count) {
    Cloud cloud;
    for (int i = 0; i < count; ++i)
        cloud.push_back(Point(Vector(random.direction())));
    return cloud;
}

// What a polyhedron geometry relies on: one closed surface, behind the plane of each face's first three
// vertices.
testing::AssertionResult isClosedAndConvex(const ConvexHull& hull) {
    const Array<Point>& vertices = hull.getVertices();
    const std::vector<Face> faces = facesOf(hull);
    // Edges are stored with their direction. Neighbouring faces with the same winding run along a
    // shared edge in opposite directions, so every pair must occur once and its reverse must exist
    // as well.
    std::set<std::pair<int, int>> edges;
    for (const Face& face : faces) {
        for (std::size_t i = 0; i < face.size(); ++i) {
            if (!edges.emplace(face[i], face[(i + 1) % face.size()]).second)
                return testing::AssertionFailure() << "an edge is used twice in one direction";
        }
        const Plane plane(vertices[face.at(0)], vertices[face.at(1)], vertices[face.at(2)]);
        if (!plane.isValid() || !ConvexHull::isSupportingPlane(plane, vertices, 0.005f))
            return testing::AssertionFailure() << "a vertex lies in front of a face";
    }
    for (const auto& edge : edges) {
        if (!edges.contains({edge.second, edge.first}))
            return testing::AssertionFailure() << "an edge has only one face";
    }
    // Each edge is in the set twice, hence the half. A box gives 8 + 6 = 24 / 2 + 2. Loose
    // vertices or a second separate surface pass the edge checks but break this sum.
    if (vertices.getCount() + faces.size() != edges.size() / 2 + 2)
        return testing::AssertionFailure() << "V - E + F is not 2";
    return testing::AssertionSuccess();
}

// How far the hull reaches beyond the cloud, in the worst of many directions.
float overshoot(const ConvexHull& hull, const Cloud& cloud) {
    Random random;
    float worst = -maxFloat;
    for (int i = 0; i < 100; ++i) {
        const Direction direction = random.direction();
        const auto reachOf = [&](const auto& points) {
            float reach = -maxFloat;
            for (const Point& point : points)
                reach = std::max(reach, direction.dot(point));
            return reach;
        };
        // Positive when the hull sticks out of the cloud in this direction, negative when it falls
        // short.
        worst = std::max(worst, reachOf(hull.getVertices()) - reachOf(cloud));
    }
    return worst;
}

TEST(ConvexHull, ABoxComesOutSlightlySmallerWhateverLiesInsideIt) {
    Random random;
    for (const int innerCount : {0, 4, 60}) {
        // The box is turned and moved only when nothing is put inside, because the inner points
        // are chosen around the origin and would not follow it.
        const Frame frame = innerCount == 0 ? random.frame(5) : Frame();
        Cloud cloud = cornersOf({frame.getBase(), frame.getOrigin(), {1, 2, 3}});
        for (int i = 0; i < innerCount; ++i)
            cloud.push_back(random.point(0.9f));

        ConvexHull hull;
        ASSERT_TRUE(generate(hull, cloud));
        EXPECT_TRUE(isClosedAndConvex(hull));
        EXPECT_EQ(facesOf(hull).size(), 6u);
        EXPECT_EQ(hull.getVertices().getCount(), 8u);
        for (const Point& vertex : hull.getVertices()) {
            // Brings the vertex back to the box's axes and divides by the half sizes, so that each
            // corner should be about 0.99 on every axis.
            const Vector relative =
                Vector(frame.transformToLocal(vertex)).multiplyComponentWise(Vector(1, 2, 3).invert());
            EXPECT_TRUE(isNear(relative.abs(), {0.9895f, 0.9895f, 0.9895f}, 0.0015f));
        }
    }
}

TEST(ConvexHull, ATetrahedronDoesNotHoldTheCentreOfItsBox) {
    ConvexHull hull;
    // The centre of the bounding box, (0.5, 1, 1.5), lies beyond the slanted face: 0.5 + 1 / 2 +
    // 1.5 / 3 = 1.5, where the face is at 1. A generator that took it for an inner point would
    // fail here.
    ASSERT_TRUE(generate(hull, {{0, 0, 0}, {1, 0, 0}, {0, 2, 0}, {0, 0, 3}}));
    EXPECT_TRUE(isClosedAndConvex(hull));
    EXPECT_EQ(facesOf(hull).size(), 4u);
}

TEST(ConvexHull, RandomCloudsGiveValidPolyhedraWithinTheirTrueHulls) {
    // A face is dropped for another whose normal lies within the tolerance, and these clouds are 2 across.
    const float allowance = 2 * std::sin(std::acos(1 - 0.001f));
    Random random;
    // Used again for every trial, so each result must fully replace the one before.
    ConvexHull hull;
    for (int trial = 0; trial < 120; ++trial) {
        // Odd trials take 5 to 44 points on the sphere, even ones none; inner points then fill up
        // to at least 12.
        Cloud cloud = pointsOnSphere(random, trial % 2 ? 5 + trial / 3 : 0);
        while (cloud.size() < 12)
            cloud.push_back(random.point(0.8f));

        ASSERT_TRUE(generate(hull, cloud)) << trial;
        ASSERT_TRUE(isClosedAndConvex(hull)) << trial;
        ASSERT_LT(overshoot(hull, cloud), allowance) << trial;
    }
}

TEST(ConvexHull, CornersSurviveInAHalfOfTheCloudThatIsOneLine) {
    Cloud cloud;
    for (int i = -3; i <= 3; ++i)
        cloud.emplace_back(0, i, 0);
    for (int i = 0; i < 7; ++i)
        cloud.emplace_back(std::cos(0.9f * i), 0, std::sin(0.9f * i));

    ConvexHull hull;
    ASSERT_TRUE(generate(hull, cloud));
    // The ends of the line are the tips of a double pyramid over the ring of seven points, with 7
    // faces on each side. Losing a tip would change the count.
    EXPECT_EQ(facesOf(hull).size(), 14u);
}

TEST(ConvexHull, ALargerToleranceGivesFewerFaces) {
    Random random;
    const Cloud cloud = pointsOnSphere(random, 40);
    ConvexHull fine(0), coarse(0.2f), coarsest(1);
    ASSERT_TRUE(generate(fine, cloud) && generate(coarse, cloud) && generate(coarsest, cloud));
    EXPECT_LT(facesOf(coarse).size(), facesOf(fine).size() / 2);
    EXPECT_TRUE(isClosedAndConvex(coarsest));
    // Tolerances are limited to the range from 0.001 to 0.999, so 0 and 1 end up at its ends.
    EXPECT_EQ(fine.getTolerance(), 0.001f);
    EXPECT_EQ(coarsest.getTolerance(), 0.999f);
}

TEST(ConvexHull, CloudsWithoutVolumeFailAndClearTheResult) {
    Random random;
    std::vector<Cloud> clouds = {{}, {{1, 2, 3}}, {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}}};
    // The first four points form a valid tetrahedron, so it is the last one that must cause the
    // failure.
    for (const float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
        clouds.push_back({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {bad, 0, 0}});
    // Boxes without thickness, turned at random so that rounding leaves their corners not quite in
    // one plane.
    for (int i = 0; i < 50; ++i)
        clouds.push_back(cornersOf({random.rotation(), random.point(10), {1, 2, 0}}));

    for (const Cloud& cloud : clouds) {
        ConvexHull hull;
        // Fills the hull first, as otherwise the empty result below could not show that a failure
        // clears it.
        ASSERT_TRUE(generate(hull, cornersOf({Matrix(), {}, {1, 2, 3}})));
        EXPECT_FALSE(generate(hull, cloud));
        EXPECT_TRUE(hull.getVertices().isEmpty() && hull.getPolygonData().isEmpty());
    }
}

TEST(ConvexHull, LineIntersectionIsTheClosestPointOnTheFirstLine) {
    Point result;
    // The lines pass each other 5 apart in z. Seen along z they cross where the second has y = 0,
    // at x = 6 - 2 = 4, and the result stays on the first line.
    EXPECT_TRUE(ConvexHull::getLineIntersection({1, 0, 0}, {2, 0, 0}, {6, 2, 5}, {1, 1, 0}, result));
    EXPECT_TRUE(isNear(result, {4, 0, 0}));
    // Directions this close to parallel count as having no intersection.
    EXPECT_FALSE(ConvexHull::getLineIntersection({1, 0, 0}, {2, 0, 0}, {6, 2, 5}, {1, 0.001f, 0}, result));
}

} // namespace
} // namespace vek::test
