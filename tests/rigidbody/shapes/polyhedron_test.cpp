/*
 * Exercises convex polyhedra built from points and polygon lists: what a successful load knows
 * about its vertices, edges and faces, how the support search climbs along the edges, and which
 * input is refused. In a polygon list, -1 ends each face. The support tests compare the search
 * with a plain climb or with a scan of all vertices. Two of the refusal tests load a good
 * tetrahedron before each bad input into the same object, so contents left over from the good load
 * would show.
 */
#include "rigidbody/vek_gjkcontext.h"
#include "rigidbody/vek_rbboxgeometry.h"
#include "support/math_checks.h"

#include <bit>
#include <initializer_list>
#include <limits>
#include <vector>

namespace vek::test {
namespace {

using Polyhedron = RBConvexPolyhedronGeometry;

// The farthest corner lies 3 from the origin, which is the bounding radius expected further down.
const std::vector<float> tetrahedronCoordinates = {0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3};
// The surface is closed because its faces walk each edge once in either direction: 0 to 2 in the
// first face, 2 to 0 in the third. Corners run counterclockwise seen from outside, so 0, 2, 1
// faces down, away from the corner at z = 3.
const std::vector<int> tetrahedronPolygons = {0, 2, 1, -1, 0, 1, 3, -1, 0, 3, 2, -1, 1, 2, 3, -1};

template <typename Real>
bool load(Polyhedron& polyhedron, const std::vector<Real>& coordinates, const std::vector<int>& polygons) {
    // Both counts are of array elements: single numbers rather than points, and polygon entries
    // including the terminators. The tetrahedron passes 12 and 16.
    return polyhedron.loadGeometry(coordinates.data(), static_cast<unsigned>(coordinates.size()),
                                   polygons.data(), static_cast<unsigned>(polygons.size()));
}

// The solid is a flat double cone: rim vertices 0 to 18, the top 19 and the bottom 20. A rim
// vertex has four edges and a tip has 19, so the search meets both short and long edge lists.
TEST(Polyhedron, SupportTakesTheFirstRisingEdgeHoweverManyAVertexHas) {
    constexpr int sides = 19;
    std::vector<float> coordinates;
    std::vector<int> polygons;
    for (int i = 0; i < sides; ++i) {
        const float angle = 2 * pi * static_cast<float>(i) / sides;
        coordinates.insert(coordinates.end(), {std::cos(angle), std::sin(angle), 0});
        const int next = (i + 1) % sides;
        // The two triangles on a side walk their shared rim edge in opposite directions. The
        // modulo joins vertex 18 back to 0; without it the last side would run into the top's
        // index.
        polygons.insert(polygons.end(), {i, next, sides, -1, next, i, sides + 1, -1});
    }
    coordinates.insert(coordinates.end(), {0, 0, 0.1f, 0, 0, -0.1f});
    Polyhedron lens;
    ASSERT_TRUE(load(lens, coordinates, polygons));

    // The reference climb moves along the first edge that rises and then starts over with the new
    // vertex's edges. It ends because every move strictly raises the dot product, so a tie is no
    // reason to move.
    const auto climb = [](const Vector& direction, Polyhedron::Vertex* vertex) {
        for (unsigned i = 0; i < vertex->edges.getCount();) {
            Polyhedron::Vertex* end = vertex->edges[i++]->getOtherEnd(vertex);
            if (direction.dot(end->point) > direction.dot(vertex->point)) {
                vertex = end;
                i = 0;
            }
        }
        return vertex;
    };

    // Seen from nearly above, a single one of the top's edges rises.
    for (const Polyhedron::Vertex& target : lens.getVertices()) {
        // With a tilt of 9.9 over a rim vertex, the top scores 0.1 * 9.9 = 0.99, the target 1 and
        // its neighbours about cos(18.9 degrees) = 0.946, so just one of the top's 19 edges rises.
        // At 20 the top scores 2 and beats the whole rim.
        for (const float tilt : {0.f, 9.9f, -9.9f, 20.f}) {
            const Vector direction = Vector(target.point) + Vector(0, 0, tilt);
            for (unsigned start = 0; start < lens.getVertexCount(); ++start)
                ASSERT_EQ(lens.support(direction, lens.getVertex(start)).vertex,
                          climb(direction, lens.getVertex(start)));
        }
    }
}

TEST(Polyhedron, KnowsTheAdjacencyOfABox) {
    // The constructor takes full side lengths, so the half extents are 1, 2 and 3 and the radius
    // is the root of 1 + 4 + 9.
    const RBBoxGeometry box(2, 4, 6);
    ASSERT_EQ(box.getVertexCount(), 8u);
    ASSERT_EQ(box.getEdgeCount(), 12u);
    ASSERT_EQ(box.getFaceCount(), 6u);
    EXPECT_FLOAT_EQ(box.getBoundingRadius(), std::sqrt(14.0f));
    EXPECT_TRUE(isNear(box.getOBB().getAABBExtent(), {1, 2, 3}));

    // The fourth number is minus the distance from the origin, so a point on the plane gives zero:
    // the first plane holds y = -2. The order matters too, as face 3 is looked up below as the +x
    // side.
    const Plane planes[] = {{0, -1, 0, -2}, {0, 1, 0, -2},  {0, 0, 1, -3},
                            {1, 0, 0, -1},  {0, 0, -1, -3}, {-1, 0, 0, -1}};
    for (unsigned i = 0; i < 6; ++i)
        EXPECT_TRUE(box.getFace(i)->plane.epsilonEquals(planes[i], 1e-6f)) << i;

    for (const Polyhedron::Edge& edge : box.getEdges()) {
        EXPECT_TRUE(isNear(edge.vertex1->point + edge.direction * edge.getLength(), edge.vertex2->point));
        // This fixes which neighbour is face1: swapping the two would turn the cross product
        // around. Its length is 1 because a box's adjoining faces are perpendicular.
        EXPECT_TRUE(
            isNear(edge.face1->plane.getNormal().cross(edge.face2->plane.getNormal()), edge.direction));
    }

    // The bits of a vertex's index are its sides along the three axes.
    for (unsigned i = 0; i < 8; ++i) {
        const Polyhedron::Vertex* a = box.getVertex(i);
        EXPECT_EQ(box.getVertexIndex(a), i);
        // Flipping one bit leads to a neighbour along an edge, two bits to the opposite corner of
        // a face, three to the far corner of the box. Two vertices name a face only as its
        // diagonal; for neighbours, which share two faces, the lookup gives null.
        for (unsigned flip = 1; flip < 8; ++flip) {
            const Polyhedron::Vertex* b = box.getVertex(i ^ flip);
            EXPECT_EQ(Polyhedron::findEdge(a, b) != nullptr, std::popcount(flip) == 1);
            EXPECT_EQ(Polyhedron::findFace(a, b) != nullptr, std::popcount(flip) == 2);
        }
    }

    const auto vertex = [&](unsigned i) { return box.getVertex(i); };
    const auto edge = [&](unsigned i, unsigned j) { return Polyhedron::findEdge(vertex(i), vertex(j)); };
    // Bit 0 is the side along x here, so the odd vertices 1, 3, 5 and 7 are the corners of the +x
    // face.
    EXPECT_EQ(Polyhedron::findFace(vertex(1), vertex(7)), box.getFace(3));
    EXPECT_EQ(Polyhedron::findFace(vertex(1), vertex(3), vertex(5)), box.getFace(3));
    // Any two of these corners share a face, but no face holds all three.
    EXPECT_EQ(Polyhedron::findFace(vertex(0), vertex(3), vertex(5)), nullptr);
    EXPECT_EQ(Polyhedron::findFace(edge(1, 3), edge(5, 7)), box.getFace(3));
    EXPECT_EQ(Polyhedron::findFace(edge(0, 2), edge(5, 7)), nullptr);
}

TEST(Polyhedron, ClimbsToTheFarthestVertexFromEveryHint) {
    Random random;
    std::vector<Point> cloud(40);
    for (Point& point : cloud)
        point = Point(random.direction().multiplyComponentWise(Vector(1, 2, 3)));
    Polyhedron hull;
    ASSERT_TRUE(hull.loadGeometry(cloud.data(), 40, 0.01f));
    // Enough vertices must survive in the hull for a climb to take several steps.
    ASSERT_GT(hull.getVertexCount(), 20u);

    for (int i = 0; i < 50; ++i) {
        const Vector direction = random.vector();
        float farthest = -maxFloat;
        for (const Polyhedron::Vertex& vertex : hull.getVertices())
            farthest = std::max(farthest, direction.dot(vertex.point));
        // The heights are compared rather than the vertices, so any vertex that ties for the
        // farthest will do. Exact equality is fair because both sides take the same dot product
        // over stored points.
        for (unsigned hint = 0; hint < hull.getVertexCount(); ++hint)
            ASSERT_EQ(direction.dot(hull.support(direction, hull.getVertex(hint)).vertex->point), farthest);
    }
}

TEST(Polyhedron, StartsAtVertexZeroUnlessTheHintIsItsOwn) {
    RBBoxGeometry box(2, 2, 2);
    const Polyhedron& polyhedron = box;
    // Vertex 5 is on the +x side already, so no edge rises towards +x and the search stays at its
    // hint.
    const Polyhedron::Support stale = box.getVertex(5);
    EXPECT_EQ(polyhedron.support({1, 0, 0}, stale), stale);

    box.setXSize(4);
    const RBBoxGeometry other(2, 2, 2);
    // Nothing rises along a zero direction, so the result is the very vertex where the search
    // began. A vertex of another box, even one of equal size, must not serve as that start.
    EXPECT_EQ(polyhedron.support({}, {}).vertex, box.getVertex(0));
    EXPECT_EQ(polyhedron.support({}, other.getVertex(5)).vertex, box.getVertex(0));
    EXPECT_EQ(box.getVertexIndex(other.getVertex(5)), Polyhedron::noIndex);

    // The box now reaches x = 2, so the gap to the point at 5 is 3. With the old half width of 1
    // it would come out as 4.
    const GjkContext<Polyhedron, GjkFixedPoint> gjk({}, {}, &box, nullptr, stale, {5, 0, 0}, 8, true);
    EXPECT_TRUE(isNear(gjk.getSeparationVector(), {3, 0, 0}));

    EXPECT_EQ(Polyhedron().support({1, 0, 0}, stale).vertex, nullptr);
}

TEST(Polyhedron, StaysEmptyUnlessTheSurfaceIsClosed) {
    // Each list spoils the tetrahedron in one way. The last one is closed, being a triangle with
    // two sides, but leaves vertex 3 without a face.
    const std::pair<const char*, std::vector<int>> badLists[] = {
        {"no polygons", {}},
        {"no terminator", {0, 2, 1, -1, 0, 1, 3, -1, 0, 3, 2, -1, 1, 2, 3}},
        {"index too large", {0, 2, 1, -1, 0, 1, 3, -1, 0, 3, 2, -1, 1, 2, 4, -1}},
        {"index negative", {0, 2, 1, -1, 0, 1, 3, -1, 0, 3, 2, -1, 1, 2, -2, -1}},
        {"two corners", {0, 2, -1, 0, 1, 3, -1, 0, 3, 2, -1, 1, 2, 3, -1}},
        {"corner repeated", {0, 2, 2, 1, -1, 0, 1, 3, -1, 0, 3, 2, -1, 1, 2, 3, -1}},
        {"open", {0, 2, 1, -1, 0, 1, 3, -1}},
        {"face repeated", {0, 2, 1, -1, 0, 1, 3, -1, 0, 3, 2, -1, 0, 3, 2, -1}},
        {"vertex unused", {0, 1, 2, -1, 2, 1, 0, -1}},
    };
    // Loading from doubles covers the other coordinate type that the helper's template allows.
    const std::vector<double> doubles(tetrahedronCoordinates.begin(), tetrahedronCoordinates.end());
    Polyhedron polyhedron;
    for (const auto& [name, polygons] : badLists) {
        // The good load is repeated for each list because the refused one before it has emptied
        // the polyhedron.
        ASSERT_TRUE(load(polyhedron, doubles, tetrahedronPolygons));
        ASSERT_EQ(polyhedron.getBoundingRadius(), 3);
        EXPECT_FALSE(load(polyhedron, tetrahedronCoordinates, polygons)) << name;
        EXPECT_EQ(polyhedron.getVertexCount() + polyhedron.getEdgeCount() + polyhedron.getFaceCount(), 0u)
            << name;
        EXPECT_EQ(polyhedron.getBoundingRadius(), 0) << name;
    }

    // Thirteen numbers do not divide into points of three.
    EXPECT_FALSE(load(polyhedron, std::vector<float>(13), tetrahedronPolygons));
    const Point collinear[] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
    EXPECT_FALSE(polyhedron.loadGeometry(collinear, 4, 0.01f));
}

TEST(Polyhedron, RefusesFacesWithoutAreaAndPlanesThatAreNotFinite) {
    // A box with half extents (1, 1, 0): the corner of index i lies on the + side of x, y and z where bits
    // 2, 1 and 0 of i are set.
    std::vector<float> flatBox;
    for (int corner = 0; corner < 8; ++corner)
        flatBox.insert(flatBox.end(), {corner & 4 ? 1.0f : -1.0f, corner & 2 ? 1.0f : -1.0f, 0.0f});
    // With z squashed to 0, the four faces on the x and y sides collapse to lines, while the two
    // facing along z keep an area of 4. The corner numbering is the reverse of RBBoxGeometry's,
    // where bit 0 is x.
    const std::vector<int> boxPolygons = {0, 1, 3, 2, -1, 4, 6, 7, 5, -1, 0, 4, 5, 1, -1,
                                          1, 5, 7, 3, -1, 7, 6, 2, 3, -1, 0, 2, 6, 4, -1};
    const float infinity = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::pair<const char*, std::vector<float>> badTetrahedra[] = {
        {"two corners at one place", {0, 0, 0, 1, 0, 0, 0, 2, 0, 1, 0, 0}},
        {"corner at infinity", {0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, infinity}},
        {"corner not a number", {0, 0, 0, 1, 0, 0, 0, 2, 0, nan, 0, 3}},
    };

    Polyhedron polyhedron;
    const auto expectRefused = [&](const char* name, const std::vector<float>& coordinates,
                                   const std::vector<int>& polygons) {
        ASSERT_TRUE(load(polyhedron, tetrahedronCoordinates, tetrahedronPolygons));
        EXPECT_FALSE(load(polyhedron, coordinates, polygons)) << name;
        EXPECT_EQ(polyhedron.getVertexCount() + polyhedron.getEdgeCount() + polyhedron.getFaceCount(), 0u)
            << name;
    };
    expectRefused("flat box", flatBox, boxPolygons);
    for (const auto& [name, coordinates] : badTetrahedra)
        expectRefused(name, coordinates, tetrahedronPolygons);

    // A box's own queries and detectors need only its corner, so a flat box still serves as a floor.
    EXPECT_EQ(RBBoxGeometry(100, 0, 100).getVertexCount(), 8u);
}

// Each face has area, but the fourth corner lies in the plane of the other three, or just off it.
TEST(Polyhedron, RefusesVerticesInOnePlaneAtAnySizeAndPlace) {
    const Matrix turn = Random(5).rotation();
    for (const float size : {1e-3f, 1.0f, 1e3f}) {
        for (const bool turned : {false, true}) {
            const auto place = [&](float x, float y, float z) {
                const Vector point = Vector(x, y, z) * size;
                return turned ? turn.transform(point) + Vector(5, -3, 2) * size : point;
            };
            // The fourth corner stands above the inside of the triangle of the other three, so the
            // faces keep their area even at height 0 and only the volume vanishes.
            const auto tetrahedron = [&](float height) {
                std::vector<float> coordinates;
                for (const Vector& corner :
                     {place(0, 0, 0), place(1, 0, 0), place(0, 1, 0), place(0.2f, 0.2f, height)})
                    coordinates.insert(coordinates.end(), {corner[0], corner[1], corner[2]});
                return coordinates;
            };
            SCOPED_TRACE(testing::Message() << "size " << size << (turned ? ", turned" : ""));
            Polyhedron polyhedron;
            EXPECT_FALSE(load(polyhedron, tetrahedron(0), tetrahedronPolygons));
            EXPECT_TRUE(polyhedron.isEmpty());
            // Heights scale with the size, so no fixed limit would do: 0.01 at size 0.001 is a
            // height of 1e-5 and must load, while 1e-7 at size 1000 is 1e-4 and must not.
            EXPECT_TRUE(load(polyhedron, tetrahedron(0.01f), tetrahedronPolygons));
            EXPECT_FALSE(load(polyhedron, tetrahedron(1e-7f), tetrahedronPolygons));
        }
    }

    // The points' rounding grows with their distance from the origin, not with the polyhedron's width: a
    // slab thin beside its width is sound, and a small flat one far from the origin is still flat.
    const auto coordinatesOf = [](std::initializer_list<Vector> corners) {
        std::vector<float> coordinates;
        for (const Vector& corner : corners)
            coordinates.insert(coordinates.end(), {corner[0], corner[1], corner[2]});
        return coordinates;
    };
    // Near 3000 neighbouring floats are about 0.00024 apart, so rounding alone can lift a corner
    // off the plane by roughly that much. Near 100 the spacing is below 0.00001, far less than the
    // slab's height of 0.001.
    const auto farAway = [&](float x, float y, float z) {
        return turn.transform(Vector(x, y, z)) + Vector(3000, -2000, 1000);
    };
    const struct {
        const char* name;
        std::vector<float> coordinates;
        bool sound;
    } placed[] = {
        {"thin, 100 x 100 x 0.001", coordinatesOf({{0, 0, 0}, {100, 0, 0}, {0, 100, 0}, {20, 20, 0.001f}}),
         true},
        {"flat, turned, far from the origin",
         coordinatesOf({farAway(0, 0, 0), farAway(1, 0, 0), farAway(0, 1, 0), farAway(0.2f, 0.2f, 0)}),
         false},
    };
    for (const auto& [name, coordinates, sound] : placed) {
        Polyhedron polyhedron;
        EXPECT_EQ(load(polyhedron, coordinates, tetrahedronPolygons), sound) << name;
        EXPECT_EQ(polyhedron.isEmpty(), !sound) << name;
    }

    // The hull refuses a flat cloud itself, before any polyhedron is built from it.
    Polyhedron hull;
    std::vector<Point> coplanar;
    Random random(6);
    for (int i = 0; i < 20; ++i)
        coplanar.emplace_back(turn.transform(Vector(random.real(), random.real(), 0)));
    EXPECT_FALSE(hull.loadGeometry(coplanar.data(), 20, 0.01f));
    EXPECT_TRUE(hull.isEmpty());
}

} // namespace
} // namespace vek::test
