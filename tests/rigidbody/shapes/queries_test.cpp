/*
 * Checks line, closest point, support and bounds queries of spheres, capsules, boxes and
 * polyhedra. checkShape runs random queries against a signed distance function written out in
 * double precision, negative inside the shape. Hulls have no such formula here, so their closest
 * points are measured against a scan of the faces instead. Tables of exact cases then cover what
 * random input rarely meets or the random checks skip on purpose: tangents, ends on the surface,
 * ties, centres and empty shapes.
 */
#include "rigidbody/vek_rbboxgeometry.h"
#include "rigidbody/vek_rbcapsulegeometry.h"
#include "rigidbody/vek_rbconvexpolyhedrongeometry.h"
#include "rigidbody/vek_rbspheregeometry.h"
#include "support/distance_oracles.h"
#include "support/math_checks.h"
#include "vek_triangle.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

namespace vek::test {
namespace {

// The hit point is from + (to - from) * t, so t is a fraction of the segment and not a length.
struct Hit {
    float t;
    Vector normal;
};

std::optional<Hit> findFirstHit(const RBGeometry& geometry, const Point& from, const Point& to) {
    // t and normal are read only after the query reports a hit.
    float t = -1;
    Direction normal;
    if (!geometry.getLineIntersection(from, to, &t, &normal, nullptr, nullptr, nullptr))
        return std::nullopt;
    return Hit{t, normal};
}

std::vector<Hit> findAllHits(const RBGeometry& geometry, const Point& from, const Point& to) {
    Array<float> t;
    Array<Direction> normals;
    Array<int> data1;
    Array<int> data2;
    // The outputs are parallel arrays, one entry per hit. They stay in the geometry's own order,
    // which need not be ascending: a capsule met along its axis lists 0.65 before 0.35.
    const bool found = geometry.getLineIntersections(from, to, &t, &normals, nullptr, &data1, &data2);
    EXPECT_EQ(found, !t.isEmpty());
    EXPECT_TRUE(data1.getCount() == t.getCount() && data2.getCount() == t.getCount());

    std::vector<Hit> hits;
    for (unsigned i = 0; i < t.getCount(); ++i)
        hits.push_back({t[i], normals[i]});
    return hits;
}

struct Closest {
    Point point;
    bool inside = false;
    Direction normal;
};

// The normal is expected to point out of the shape on both sides of the surface, so for an inside
// point it leads from the point towards the surface.
Closest findClosest(const RBGeometry& geometry, const Point& point) {
    Closest closest;
    closest.point =
        geometry.getClosestPoint(point, &closest.inside, &closest.normal, nullptr, nullptr, nullptr, nullptr);
    return closest;
}

// The oracle for every query is the shape's signed distance function, in double precision.
struct Position {
    double x, y, z;
};
using SignedDistance = std::function<double(const Position&)>;

// Multiplying by a double t makes the sums double as well, so the oracle adds no float rounding of
// its own. Without d and t it just converts the point.
Position advance(const Point& p, const Vector& d = {}, double t = 0) {
    return {p[0] + d[0] * t, p[1] + d[1] * t, p[2] + d[2] * t};
}

// The axis runs from -e to e, so e is half of it. For e = (0, 0.1, 0), radius 0.75 and the point
// (0, 1.85, 0), along is 18.5, clamped to 1, and the distance is 1.75 - 0.75 = 1. The tiny lower
// bound on the divisor avoids 0 / 0 for a zero axis, which leaves a sphere.
SignedDistance capsuleDistance(const Vector& e, double radius) {
    return [=](const Position& p) {
        const double along = (p.x * e[0] + p.y * e[1] + p.z * e[2]) / std::max<double>(e.dot(e), 1e-30);
        const Position onAxis = advance({}, e, std::clamp(along, -1.0, 1.0));
        return std::hypot(p.x - onAxis.x, p.y - onAxis.y, p.z - onAxis.z) - radius;
    };
}

SignedDistance boxDistance(const Point& corner) {
    return [=](const Position& p) {
        // Each component tells how far the point lies beyond the pair of faces on that axis,
        // negative between them. Inside, the largest one belongs to the nearest face. Outside,
        // only positive ones count: for the corner (0.5, 1, 1.5), the point (0.8, 1.4, 0) gives
        // (0.3, 0.4, -1.5) and so a distance of 0.5.
        const Position q{std::abs(p.x) - corner[0], std::abs(p.y) - corner[1], std::abs(p.z) - corner[2]};
        const double highest = std::max({q.x, q.y, q.z});
        return highest <= 0 ? highest
                            : std::hypot(std::max(q.x, 0.0), std::max(q.y, 0.0), std::max(q.z, 0.0));
    };
}

// The distance is convex along a line: find its lowest point, then a zero on either side. Gives nothing for a
// segment that grazes the shape or ends on it.
std::optional<std::vector<double>> searchCrossings(const SignedDistance& distance, const Point& from,
                                                   const Vector& d) {
    const auto at = [&](double t) { return distance(advance(from, d, t)); };
    const double low = oracle::findLeast(at, 0, 1, 1e-4);
    // Within 0.01 of the surface, float rounding in the shape could decide for a hit or a miss, so
    // neither answer is held against it.
    if (std::min({std::abs(at(0)), std::abs(at(low)), std::abs(at(1))}) < 0.01)
        return std::nullopt;

    std::vector<double> crossings;
    // Going from the start to the end yields the entry before the exit, so the crossings come out
    // ascending. An end that lies inside the shape has no crossing on its side.
    for (double outside : {0.0, 1.0}) {
        if (at(low) > 0 || at(outside) < 0)
            continue;
        // The bisection keeps one end inside the shape and the other outside. The gap is taken as
        // an absolute value because inside is the larger of the two on the way to the start.
        for (double inside = low; std::abs(outside - inside) > 1e-7;) {
            const double middle = (inside + outside) / 2;
            (at(middle) < 0 ? inside : outside) = middle;
        }
        crossings.push_back(outside);
    }
    return crossings;
}

// Only along the outward normal does the distance grow as fast as one moves.
void expectSurfaceNormal(const SignedDistance& distance, const Point& point, const Vector& normal) {
    EXPECT_NEAR(distance(advance(point)), 0, 2e-4);
    // A tilted normal would gain less than 1: over a flat face, a tilt of 0.02 radians loses about
    // 0.0002, the whole tolerance. A normal that is not of unit length fails as well.
    EXPECT_NEAR(distance(advance(point, normal, 1)), 1, 2e-4);
}

void checkSegments(const RBGeometry& geometry, const SignedDistance& distance) {
    Random random;
    int hitCount = 0;
    // Alternating wide and narrow starting points, with short segments mixed in, give segments
    // that miss, cross once or cross twice. The loop ends at the first failure so that one fault
    // does not repeat itself a thousand times.
    for (int i = 0; i < 1000 && !testing::Test::HasFailure(); ++i) {
        const Point from = random.point(i % 2 == 0 ? 4 : 1);
        const Point to = i % 3 == 0 ? from + random.vector(0.5f) : random.point(2);
        const auto expected = searchCrossings(distance, from, to - from);
        if (!expected)
            continue;

        std::vector<Hit> hits = findAllHits(geometry, from, to);
        ASSERT_EQ(hits.size(), expected->size()) << i;
        // The oracle's crossings ascend, so the hits must be sorted before they can be paired with
        // them.
        std::sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.t < b.t; });
        for (std::size_t k = 0; k < hits.size(); ++k, ++hitCount) {
            // Dividing by the length turns an error of 0.001 in distance into one in t: a segment
            // of length 0.5 may be off by 0.002.
            EXPECT_NEAR(hits[k].t, (*expected)[k], 1e-3 / from.getDistanceTo(to));
            expectSurfaceNormal(distance, from + (to - from) * hits[k].t, hits[k].normal);
        }

        const auto first = findFirstHit(geometry, from, to);
        ASSERT_EQ(first.has_value(), !hits.empty()) << i;
        if (first) {
            // Exact equality is intended: the first hit must be the very one that the full list
            // has nearest to the start.
            EXPECT_EQ(first->t, hits[0].t);
            EXPECT_EQ(first->normal, hits[0].normal);
        }
    }
    // Grazing segments are skipped and misses add nothing, so this makes sure that enough hits
    // were compared.
    EXPECT_GT(hitCount, 100);
}

void checkClosestPoints(const RBGeometry& geometry, const SignedDistance& distance) {
    Random random;
    for (int i = 0; i < 1000 && !testing::Test::HasFailure(); ++i) {
        const Point point = random.point(i % 2 == 0 ? 4 : 1);
        const auto height = static_cast<float>(distance(advance(point)));
        // Just under the surface the inside flag could go either way. Points closely outside get a
        // test of their own for the polyhedron.
        if (height > -0.001f && height < 0.1f)
            continue;
        const Closest closest = findClosest(geometry, point);
        EXPECT_EQ(closest.inside, height < 0) << i;
        // Height is negative inside, so the step from the surface then goes inwards. On a sphere
        // of radius 1.5, the point x = 1 has height -0.5 and closest point 1.5, and 1.5 - 0.5
        // leads back to 1.
        EXPECT_TRUE(isNear(closest.point + closest.normal * height, point, 1e-4f)) << i;
        expectSurfaceNormal(distance, closest.point, closest.normal);
    }
}

// The bounds of a convex shape touch its support points along the axes.
template <typename Geometry>
void checkSupportAndBounds(const Geometry& geometry, const SignedDistance& distance) {
    Random random;
    for (int i = 0; i < 30; ++i) {
        const Frame frame = random.frame(5);
        const AABB bounds = geometry.getBoundsAt(frame);
        EXPECT_TRUE(isNear(bounds.getOrigin(), frame.getOrigin()));
        for (int axis = 0; axis < 3; ++axis) {
            // A row of the rotation is a world axis expressed in the shape's own coordinates,
            // which is where support works.
            const Vector direction = frame.getBase().getRowVector(axis);
            // The factor 3 shows that the direction need not have unit length.
            const Point support = geometry.support(direction * 3, {});
            expectSurfaceNormal(distance, support, direction);
            EXPECT_NEAR(bounds.getExtent()[axis], direction.dot(support), 1e-5f);
        }
    }
}

template <typename Geometry>
void checkShape(const Geometry& geometry, const SignedDistance& distance) {
    checkSegments(geometry, distance);
    checkClosestPoints(geometry, distance);
    checkSupportAndBounds(geometry, distance);
}

// A box that answers with the general polyhedron's queries.
class Cuboid : public RBConvexPolyhedronGeometry {
public:
    // The half extents go to a box, whose faces are rewritten as lists of vertex indices. The
    // polyhedron loaded from them has the same faces in the same order, but its type is not
    // RBBoxGeometry, so the box's own queries are not used.
    explicit Cuboid(const Point& corner) {
        const RBBoxGeometry box(corner);
        std::vector<int> polygons;
        for (const Face& face : box.getFaces()) {
            for (const Vertex* vertex : face.vertices)
                polygons.push_back(static_cast<int>(box.getVertexIndex(vertex)));
            polygons.push_back(-1);
        }
        loadGeometry(box.getVertex(0), 8, polygons.data(), static_cast<unsigned>(polygons.size()));
    }
};

TEST(ShapeQueries, SphereMatchesItsDistanceFunction) {
    // A capsule with no axis is a sphere, so its distance function serves here.
    checkShape(RBSphereGeometry(1.5f), capsuleDistance({}, 1.5));
}

TEST(ShapeQueries, CapsulesMatchTheirDistanceFunctions) {
    // The extents cover a long capsule, one much shorter than it is wide, and one with no axis at
    // all.
    for (const Vector& extent : {Vector(1, -1, 0.5f), Vector(0, 0.1f, 0), Vector()})
        checkShape(RBCapsuleGeometry(extent, 0.75f), capsuleDistance(extent, 0.75));
}

TEST(ShapeQueries, BoxMatchesItsDistanceFunction) {
    // The sizes are full sides and the distance function takes halves.
    checkShape(RBBoxGeometry(1, 2, 3), boxDistance({0.5f, 1, 1.5f}));
}

TEST(ShapeQueries, PolyhedronMatchesItsDistanceFunction) {
    checkShape(Cuboid({0.5f, 1, 1.5f}), boxDistance({0.5f, 1, 1.5f}));
}

// Too near for the kernel to tell from touching, and on every kind of feature: a face, an edge or a corner.
TEST(ShapeQueries, PolyhedronFindsItsSurfaceJustOutsideIt) {
    const Point corner(0.5f, 1, 1.5f);
    const Cuboid cuboid(corner);
    Random random;
    for (const float distance : {1e-2f, 1e-3f, 3e-4f, 1e-4f, 1e-5f}) {
        for (int i = 0; i < 300 && !HasFailure(); ++i) {
            const Vector outward = random.vector(2);
            // Clamping a point outside the box gives its closest point on the surface: a face,
            // edge or corner depending on how many coordinates were cut. A point inside comes back
            // unchanged, so away is zero and the length check drops it.
            const Point onSurface(std::clamp(outward[0], -corner[0], corner[0]),
                                  std::clamp(outward[1], -corner[1], corner[1]),
                                  std::clamp(outward[2], -corner[2], corner[2]));
            const Vector away = outward - Vector(onSurface);
            if (away.getLength() < 0.1f)
                continue;
            const Direction normal(away);
            const Point point = onSurface + normal * distance;
            SCOPED_TRACE(testing::PrintToString(point) + " at " + std::to_string(distance));

            const Closest closest = findClosest(cuboid, point);
            EXPECT_FALSE(closest.inside);
            EXPECT_TRUE(isNear(closest.point, onSurface, 1e-5f));
            // A millionth off sideways turns the normal by that much over the distance.
            EXPECT_TRUE(isNear(closest.normal, normal, std::max(1e-3f, 3e-6f / distance)));
            // The direction still knows its length from before it was normalised, which here has
            // to be the distance to the surface.
            EXPECT_NEAR(closest.normal.getOriginalLength(), distance, 1e-6f);
        }
    }
}

// Each face is split into a fan around its first corner, so a quad gives the triangles 0, 1, 2 and
// 0, 2, 3; this works because faces are convex. The result is unsigned and holds for points on
// either side of the surface.
float distanceToFaces(const RBConvexPolyhedronGeometry& polyhedron, const Point& point) {
    float least = maxFloat;
    for (const auto& face : polyhedron.getFaces()) {
        const auto& corners = face.vertices;
        for (unsigned i = 2; i < corners.getCount(); ++i) {
            const Triangle triangle(corners[0]->point, corners[i - 1]->point, corners[i]->point);
            least = std::min(least, triangle.getSquaredDistanceTo(point));
        }
    }
    return std::sqrt(least);
}

TEST(ShapeQueries, ClosestPointsOfHullsMatchAScanOfTheirFaces) {
    Random random;
    // Repeating 4 gives four different tetrahedra, since the random sequence runs on between them.
    for (const unsigned pointCount : {4, 4, 4, 4, 5, 6, 12, 30}) {
        Array<Point> cloud;
        while (cloud.getCount() < pointCount)
            cloud.append(Point(Vector(random.direction())));
        RBConvexPolyhedronGeometry hull;
        ASSERT_TRUE(hull.loadGeometry(cloud.getData(), pointCount, 0.001f));

        for (int i = 0; i < 300 && !HasFailure(); ++i) {
            const Point point = random.point(i % 2 == 0 ? 3 : 0.7f);
            const Point closest = findClosest(hull, point).point;
            // Both checks are needed. This one alone would accept a point at the right distance
            // that is not on the hull, the next one a surface point that is not the closest.
            EXPECT_NEAR(closest.getDistanceTo(point), distanceToFaces(hull, point), 1e-3f) << pointCount;
            EXPECT_LT(distanceToFaces(hull, closest), 1e-3f) << pointCount;
        }
    }
}

TEST(ShapeQueries, ATetrahedronMayTakeMoreStepsThanItHasVertices) {
    const Point corners[] = {{0.70145f, 0.57175f, -0.67559f},
                             {0.60539f, -0.13169f, 0.48967f},
                             {0.47807f, 0.08747f, -0.313f},
                             {0.85761f, 0.50373f, 0.53866f}};
    const int polygons[] = {0, 1, 2, -1, 3, 1, 0, -1, 2, 1, 3, -1, 0, 2, 3, -1};
    // The 4 counts points here, not single coordinates, while the 16 covers the terminators too.
    const RBConvexPolyhedronGeometry sliver(corners, 4, polygons, 16);
    const Point point(0.45897f, 0.36942f, -0.22565f);
    EXPECT_NEAR(findClosest(sliver, point).point.getDistanceTo(point), distanceToFaces(sliver, point), 1e-4f);
}

TEST(ShapeQueries, SegmentsThatTouchOrRunAlongAnAxis) {
    const RBSphereGeometry sphere(1);
    const RBCapsuleGeometry capsule({1, 0, 0}, 0.5f);
    const RBCapsuleGeometry stubby({0.1f, 0, 0}, 1);
    const RBBoxGeometry box(2, 2, 2);
    const RBBoxGeometry wall(Point(0.05f, 100, 100));
    const Cuboid cube({1, 1, 1});
    const RBConvexPolyhedronGeometry empty;
    const Vector x(1, 0, 0);
    const Vector y(0, 1, 0);
    const Point centre;

    // The expected list is in the geometry's own order, and it need not agree with the first hit
    // when a segment begins or ends on the surface. The capsule lists a start at 0 but gives 0.5
    // as its first hit; the polyhedron gives a first hit at 1 for an end on its face but lists
    // nothing. For the cap, x = 1.3 is 0.3 beyond the axis end, so the surface is at y = 0.4 and t
    // = 1.6 / 2 = 0.8.
    const struct {
        const char* name;
        const RBGeometry& geometry;
        Point from, to;
        std::optional<Hit> first;
        std::vector<float> all;
    } cases[] = {
        {"sphere, tangent", sphere, {-2, 1, 0}, {2, 1, 0}, Hit{0.5f, y}, {0.5f}},
        {"sphere, ending on it", sphere, {-3, 0, 0}, {-1, 0, 0}, Hit{1, -x}, {1}},
        {"sphere, starting on it", sphere, {-1, 0, 0}, {3, 0, 0}, Hit{0, -x}, {0, 0.5f}},
        {"sphere, no length", sphere, centre, centre, {}, {}},
        {"capsule, along the axis", capsule, {-5, 0, 0}, {5, 0, 0}, Hit{0.35f, -x}, {0.65f, 0.35f}},
        {"capsule, beside the axis", capsule, {-5, 0.6f, 0}, {5, 0.6f, 0}, {}, {}},
        {"capsule, through the seam", capsule, {1, 2, 0}, {1, -2, 0}, Hit{0.375f, y}, {0.375f, 0.625f}},
        {"capsule, tangent", capsule, {0, 0.5f, -1}, {0, 0.5f, 1}, Hit{0.5f, y}, {0.5f}},
        {"capsule, starting on it", capsule, {0, 0.5f, 0}, {0, -1.5f, 0}, Hit{0.5f, -y}, {0, 0.5f}},
        {"capsule, stopping short", capsule, {0, 2, 0}, {0, 1, 0}, {}, {}},
        {"capsule, into a cap", capsule, {1.3f, 2, 0}, {1.3f, 0, 0}, Hit{0.8f, {0.6f, 0.8f, 0}}, {0.8f}},
        {"capsule, no length", capsule, centre, centre, {}, {}},
        {"capsule, shorter than wide", stubby, {-2, 0, 0}, centre, Hit{0.45f, -x}, {0.45f}},
        {"box, ending on it", box, {-3, 0, 0}, {-1, 0, 0}, Hit{1, -x}, {1}},
        {"box, through two edges", box, {2, 2, 0}, {-2, -2, 0}, Hit{0.25f, x}, {0.25f, 0.75f}},
        {"box, thin", wall, {-1, 0, 0}, centre, Hit{0.95f, -x}, {0.95f}},
        {"polyhedron, ending on it", cube, {-3, 0, 0}, {-1, 0, 0}, Hit{1, -x}, {}},
        {"polyhedron, starting on it", cube, {-1, 0, 0}, {3, 0, 0}, Hit{0.5f, x}, {0.5f}},
        {"polyhedron, touching an edge", cube, {0, 2, 0}, {2, 0, 0}, Hit{0.5f, y}, {0.5f}},
        {"polyhedron, empty", empty, {-1, 0, 0}, {1, 0, 0}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto first = findFirstHit(c.geometry, c.from, c.to);
        // This must stop the test on a mismatch, as the expected hit is dereferenced below.
        ASSERT_EQ(first.has_value(), c.first.has_value());
        if (first) {
            EXPECT_NEAR(first->t, c.first->t, 1e-5f);
            EXPECT_TRUE(isNear(first->normal, c.first->normal));
        }
        const std::vector<Hit> all = findAllHits(c.geometry, c.from, c.to);
        ASSERT_EQ(all.size(), c.all.size());
        for (std::size_t i = 0; i < all.size(); ++i)
            EXPECT_NEAR(all[i].t, c.all[i], 1e-5f);
    }
}

TEST(ShapeQueries, ClosestPointsAtCentresAndOnSurfaces) {
    const RBSphereGeometry sphere(2);
    const RBCapsuleGeometry capsule({0, 1, 0}, 0.5f);
    const RBBoxGeometry box(2, 2, 2);
    const Cuboid cube({1, 1, 1});
    const RBConvexPolyhedronGeometry empty;

    // From a centre several surface points are equally near, and each shape settles the tie
    // differently: the sphere takes +x, the box -z, the polyhedron -y. On the surface itself the
    // sphere answers outside, the box and the polyhedron inside. An empty polyhedron answers with
    // the origin and a normal towards the point.
    const struct {
        const RBGeometry& geometry;
        Point point;
        Closest expected;
    } cases[] = {
        {sphere, {0, 0, 0}, {{2, 0, 0}, true, {1, 0, 0}}},
        {sphere, {0, 2, 0}, {{0, 2, 0}, false, {0, 1, 0}}},
        {capsule, {0, 0.25f, 0}, {{0, 0.25f, -0.5f}, true, {0, 0, -1}}},
        {box, {0, 0, 0}, {{0, 0, -1}, true, {0, 0, -1}}},
        {box, {0.5f, 0.5f, 0}, {{0.5f, 1, 0}, true, {0, 1, 0}}},
        {box, {0, -1, 0}, {{0, -1, 0}, true, {0, -1, 0}}},
        {cube, {0, 0, 0}, {{0, -1, 0}, true, {0, -1, 0}}},
        {cube, {0.5f, 0, 0}, {{1, 0, 0}, true, {1, 0, 0}}},
        {cube, {0.2f, 0.3f, -1}, {{0.2f, 0.3f, -1}, true, {0, 0, -1}}},
        {cube, {0.2f, 0.3f, 1.0005f}, {{0.2f, 0.3f, 1}, false, {0, 0, 1}}},
        {empty, {0, 0, 3}, {{0, 0, 0}, false, {0, 0, 1}}},
    };
    for (const auto& [geometry, point, expected] : cases) {
        SCOPED_TRACE(geometry.getClassName() + testing::PrintToString(point));
        const Closest closest = findClosest(geometry, point);
        EXPECT_TRUE(isNear(closest.point, expected.point));
        EXPECT_EQ(closest.inside, expected.inside);
        EXPECT_TRUE(isNear(closest.normal, expected.normal));
        EXPECT_FALSE(closest.normal.isZero());
        // Leaving out all optional outputs must not change the point itself.
        EXPECT_EQ(geometry.getClosestPoint(point, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
                  closest.point);
    }
}

TEST(ShapeQueries, SupportBreaksTiesInEachShapesOwnWay) {
    // With no direction to follow, the sphere answers along +x and the capsule with its centre.
    EXPECT_EQ(RBSphereGeometry(2).support({}, {}), Point(2, 0, 0));
    EXPECT_EQ(RBCapsuleGeometry({0, 1, 0}, 2).support({}, {}), Point());
    // Both ends of the axis are equally far along x, and the tie goes to the positive one.
    EXPECT_EQ(RBCapsuleGeometry({0, 1, 0}, 2).support({1, 0, 0}, {}), Point(2, 1, 0));
    // A zero component counts as negative, hence y = -2.
    EXPECT_EQ(RBBoxGeometry(2, 4, 6).support({1, 0, -1}, {}), Point(1, -2, -3));
}

} // namespace
} // namespace vek::test
