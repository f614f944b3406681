/*
 * Tests the geometries made of triangles, which are height fields, triangle meshes and a host's
 * own class, against brute force and hand-worked cases. Terrain supplies matching geometries and
 * reference answers, and expectHits() compares rays with them. Further tests cover closest points,
 * element bounds, the marks for flat edges and vertices, refused input and numeric limits. Two of
 * the tests also put the geometries into a simulated world, where bodies and rays meet them.
 */
#include "terrain.h"

#include "support/counting_allocator.h"
#include "support/grounds.h"

#include "rigidbody/vek_rbheightfieldelement.h"
#include "rigidbody/vek_rbmaterial.h"
#include "rigidbody/vek_rbtrianglemeshelement.h"

#include <cstring>
#include <limits>

namespace vek::test {
namespace {

using Mesh = RBTriangleMeshGeometry;

/// A host's geometry, which hands out all of its triangles whatever the box.
class HostMesh : public RBCustomTriangleMeshGeometry {
public:
    // The extent fits a centred terrain 16 wide with heights between -1 and 1. The terrain is kept
    // by reference and must outlive the mesh.
    explicit HostMesh(const Terrain& terrain) : m_terrain(terrain) { setExtent(-8, 8, -1, 1, -8, 8); }

    void collectTriangles(const AABB&, Array<RBTriangle>* triangles, int*,
                          ElementInteraction*) const override {
        for (unsigned t = 0; t < m_terrain.getTriangleCount(); ++t) {
            const Triangle corners = m_terrain.getTriangle(t);
            // Passes on the terrain's own triangle numbers, so that the indices reported by
            // queries can be compared with those from Terrain::cast().
            triangles->append(
                {corners.getVertex(0), corners.getVertex(1), corners.getVertex(2), int(t), 0, nullptr});
        }
    }

private:
    const Terrain& m_terrain;
};

void expectHits(const RBGeometry& geometry, const Terrain& terrain, const Point& from, const Point& to,
                const std::vector<Terrain::Hit>& expected) {
    SCOPED_TRACE(geometry.getClassName());
    // Allows an error of 0.001 in length along the segment: for one 20 long, 0.00005 in the
    // fraction.
    const float tolerance = 1e-3f / from.getDistanceTo(to);
    Array<float> fractions;
    Array<Direction> normals;
    Array<int> indices;
    EXPECT_EQ(geometry.getLineIntersections(from, to, &fractions, &normals, nullptr, &indices, nullptr),
              !expected.empty());
    ASSERT_EQ(fractions.getCount(), expected.size());
    ASSERT_EQ(normals.getCount(), expected.size());
    ASSERT_EQ(indices.getCount(), expected.size());

    const bool isField = geometry.hasCapability(RBHeightFieldGeometry::classID());
    // A field has to report its crossings in order along the segment, so they are left as they
    // came. Meshes may report them in another order.
    if (!isField)
        std::sort(fractions.begin(), fractions.end());
    for (unsigned i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(fractions[i], expected[i].fraction, tolerance);

    float fraction = 0;
    Direction normal;
    int index = -1;
    // The query for a single hit has to return the nearest one, which is the first in the sorted
    // reference.
    ASSERT_EQ(geometry.getLineIntersection(from, to, &fraction, &normal, nullptr, &index, nullptr),
              !expected.empty());
    if (expected.empty())
        return;
    EXPECT_NEAR(fraction, expected[0].fraction, tolerance);
    EXPECT_TRUE(isNear(normal, terrain.getTriangle(expected[0].triangle).getNormal(), 1e-4f));
    // For a ray, a field reports index 0 whichever triangle is hit.
    EXPECT_EQ(index, isField ? 0 : expected[0].triangle);
}

TEST(TriangleSources, RaysMatchBruteForce) {
    const Terrain terrain(17, 16);
    const RBHeightFieldGeometry field = terrain.makeField();
    const Mesh mesh = terrain.makeMesh();
    const HostMesh hostMesh(terrain);

    Random random;
    std::size_t hitCount = 0;
    // Stops at the first failing segment, which would otherwise be followed by many similar
    // reports.
    for (int i = 0; i < 1500 && !HasFailure(); ++i) {
        // Many start beside the grid. They are oblique, vertical, along either axis and along the diagonals.
        const Point from = random.point().multiplyComponentWise(Vector(11, 2, 11));
        const Vector m = random.vector().multiplyComponentWise(Vector(16, 3, 16));
        const Vector motions[] = {
            m, {0, m[1] < 0 ? -4.0f : 4.0f, 0}, {m[0], m[1], 0}, {0, m[1], m[2]}, {m[0], m[1], -m[0]}};
        const Point to = from + motions[i % std::size(motions)];
        // Segments too close to call give no reference and are skipped.
        if (const auto expected = terrain.cast(from, to)) {
            hitCount += expected->size();
            expectHits(field, terrain, from, to, *expected);
            expectHits(mesh, terrain, from, to, *expected);
            expectHits(hostMesh, terrain, from, to, *expected);
        }
    }
    // Shows that enough segments were judged and did hit, since both doubtful and missing ones
    // pass silently.
    EXPECT_GT(hitCount, 500u);
}

TEST(TriangleSources, ABodyRayHitsATinyGroundAsAHugeOne) {
    for (const ElementId kind : triangleSources) {
        for (const float size : {0.002f, 2000.0f}) {
            SCOPED_TRACE(testing::Message() << static_cast<int>(kind) << " of " << size);
            World world;
            // The ground, the ray's start and the tolerance scale together, so a fixed length
            // hidden in the raycast would fail at one of the sizes: the error allowed is 2e-8 for
            // the tiny ground and 0.02 for the huge one.
            addTerrain(world, kind, 1, size);
            world.step();
            Point hit;
            ASSERT_TRUE(
                world.module->raycast(Point(0.1f, 5, 0.2f) * size, Direction(0, -1, 0), nullptr, &hit));
            EXPECT_TRUE(isNear(hit, Point(0.1f, 0, 0.2f) * size, 1e-5f * size));
        }
    }
}

TEST(TriangleSources, ClosestPointsOfMeshesMatchAScanOfAllTriangles) {
    const Terrain terrain(17, 16);
    const Mesh mesh = terrain.makeMesh();
    const HostMesh hostMesh(terrain);
    Random random;
    for (int i = 0; i < 100; ++i) {
        const Point point = random.point(10);
        float distance = maxFloat;
        // The reference distance: the least over the whole terrain, with no search structure
        // involved.
        for (unsigned t = 0; t < terrain.getTriangleCount(); ++t)
            distance = std::min(distance, terrain.getTriangle(t).getClosestPoint(point).getDistanceTo(point));

        for (const RBGeometry* geometry : std::initializer_list<const RBGeometry*>{&mesh, &hostMesh}) {
            bool inside = true;
            Direction normal;
            int index = 0;
            const Point closest =
                geometry->getClosestPoint(point, &inside, &normal, nullptr, &index, nullptr, nullptr);
            EXPECT_NEAR(closest.getDistanceTo(point), distance, 1e-4f);
            // Compared with the closest point of the triangle that was reported, not of the one
            // the scan found. Several triangles are equally near where the closest point lies on a
            // shared edge or vertex.
            EXPECT_EQ(closest, terrain.getTriangle(index).getClosestPoint(point));
            EXPECT_TRUE(isNear(normal, terrain.getTriangle(index).getNormal()));
            // A mesh has no inside, so the flag, which starts as true, has to be cleared.
            EXPECT_FALSE(inside);
        }

        int index = -1;
        // A limit below the true distance finds nothing: the result is maxFloat and the index
        // keeps its -1. A limit slightly above the distance finds the triangle.
        EXPECT_EQ(mesh.getPointDistance(point, nullptr, nullptr, 0.9f * distance, &index, nullptr), maxFloat);
        EXPECT_EQ(index, -1);
        EXPECT_NEAR(mesh.getPointDistance(point, nullptr, nullptr, distance + 0.1f, &index, nullptr),
                    distance, 1e-4f);
    }
}

TEST(TriangleSources, ElementsBoundTheirGeometriesInAnyFrame) {
    const Terrain terrain(5, 16);
    RBHeightFieldGeometry field = terrain.makeField();
    Mesh mesh = terrain.makeMesh();
    const RBHeightFieldElement fieldElement(&field, nullptr);
    const RBTriangleMeshElement meshElement(&mesh, nullptr);
    const RBCustomTriangleMeshElement customElement(&mesh, nullptr);
    EXPECT_TRUE(meshElement.hasCapability(RBCustomTriangleMeshElement::classID()));

    const Frame frame = Random().frame(20);
    for (const RBElement* element :
         std::initializer_list<const RBElement*>{&fieldElement, &meshElement, &customElement}) {
        AABB bounds;
        element->computeBounds(bounds, frame);
        // Keeps the bounds from being needlessly large. The terrain's half size (8, 1, 8) is 11.4
        // long, so in any rotation no half extent exceeds that, and the three together are at most
        // 11.4 * sqrt(3) = 19.7 long.
        EXPECT_LT(bounds.getExtent().getLength(), 20);
        // Leaves room for rounding when the vertices are transformed.
        bounds.enlarge(1e-4f);
        for (const Point& vertex : terrain.vertices)
            EXPECT_TRUE(bounds.contains(frame.transformToParent(vertex))) << element->getClassName();
    }
}

TEST(TriangleSources, MarkTheEdgesAndVerticesWhereTheGroundIsFlat) {
    // Roofs over 4 by 4 cells of 5 with their ridge along x = 0: the steep one turns by 53° there, the
    // gentle one by 5.7°, which is within the tolerance.
    const struct {
        const char* name;
        float slope;
        bool isRidgeFlat;
    } roofs[] = {{"level", 0, true}, {"gentle", 0.05f, true}, {"steep", 0.5f, false}};
    const auto isOnBorder = [](const Point& point) {
        // The grid reaches from -10 to 10, so this singles out its outermost vertices and edges.
        return std::max(std::abs(point.getX()), std::abs(point.getZ())) > 9.9f;
    };
    for (const auto& roof : roofs) {
        const HeightFunction height = [&](float x, float) { return -roof.slope * std::abs(x); };
        RBHeightFieldGeometry field;
        loadGrid(field, 4, 20, height);
        Mesh mesh;
        loadGrid(mesh, 4, 20, height);
        // The same mesh as a soup, each triangle with vertices of its own, and the same mesh with every
        // other triangle wound the other way, so facing down.
        Mesh soup;
        // With the last argument the vertices are not shared, so neighbours have to be found by
        // position and not by index.
        loadGrid(soup, 4, 20, height, true);
        Mesh turned;
        const std::vector<Point> points = gridPoints(4, 20, height);
        std::vector<int> corners;
        for (unsigned triangle = 0; triangle < mesh.getTriangleCount(); ++triangle) {
            unsigned a = 0, b = 0, c = 0;
            mesh.getIndices(triangle, a, b, c);
            // Swapping two corners reverses the winding but leaves the surface as it was, so the
            // flat marks must not change.
            if (triangle % 2 != 0)
                std::swap(b, c);
            corners.insert(corners.end(), {static_cast<int>(a), static_cast<int>(b), static_cast<int>(c)});
        }
        turned.loadGeometry(points.data(), static_cast<unsigned>(points.size()), corners.data(),
                            mesh.getTriangleCount());
        // The soup again, with every other triangle's zeros of the other sign.
        std::vector<Point> signedPoints;
        std::vector<int> signedCorners;
        for (unsigned vertex = 0; vertex < soup.getVertexCount(); ++vertex) {
            Point point = soup.getVertex(vertex);
            for (int axis = 0; axis < 3; ++axis) {
                // In the soup, vertices 3 to 5 belong to triangle 1, 9 to 11 to triangle 3 and so
                // on, so vertex / 3 is the triangle. -0.0f equals 0.0f as a number but differs in
                // its bits, so a neighbour search that compared raw bits would miss these matches.
                if (vertex / 3 % 2 != 0 && point[axis] == 0)
                    point.set(axis, std::signbit(point[axis]) ? 0.0f : -0.0f);
            }
            signedPoints.push_back(point);
            signedCorners.push_back(static_cast<int>(vertex));
        }
        Mesh signedSoup(signedPoints.data(), soup.getVertexCount(), signedCorners.data(),
                        soup.getTriangleCount());
        for (const RBCustomTriangleMeshGeometry* source :
             {static_cast<RBCustomTriangleMeshGeometry*>(&field),
              static_cast<RBCustomTriangleMeshGeometry*>(&mesh),
              static_cast<RBCustomTriangleMeshGeometry*>(&soup),
              static_cast<RBCustomTriangleMeshGeometry*>(&turned),
              static_cast<RBCustomTriangleMeshGeometry*>(&signedSoup)}) {
            SCOPED_TRACE(testing::Message() << roof.name << " " << source->getClassName()
                                            << (source == &turned       ? " turned"
                                                : source == &soup       ? " soup"
                                                : source == &signedSoup ? " soup of signed zeros"
                                                                        : ""));
            Array<RBTriangle> triangles;
            source->collectTriangles(AABB(Point(), {20, 20, 20}), &triangles, nullptr, nullptr);
            // 4 by 4 cells with two triangles each.
            ASSERT_EQ(triangles.getCount(), 32u);
            for (const RBTriangle& triangle : triangles) {
                const Triangle& corners = triangle.getTriangle();
                const auto isOnRidge = [&](const Point& point) { return std::abs(point.getX()) < 0.1f; };
                for (unsigned vertex = 0; vertex < 3; ++vertex) {
                    const Point& point = corners.getVertex(vertex);
                    // A vertex is flat when the ground all round it is: not on the border, where
                    // triangles are missing, and not on a ridge too sharp for the tolerance.
                    const bool isFlat = !isOnBorder(point) && (roof.isRidgeFlat || !isOnRidge(point));
                    EXPECT_EQ(triangle.isVertexFlat(vertex), isFlat) << testing::PrintToString(point);
                }
                // The order in which a triangle numbers its edges: 0 joins corners 0 and 1, 1
                // joins 0 and 2, 2 joins 1 and 2.
                const unsigned ends[][2] = {{0, 1}, {0, 2}, {1, 2}};
                for (unsigned edge = 0; edge < 3; ++edge) {
                    const Point& a = corners.getVertex(ends[edge][0]);
                    const Point& b = corners.getVertex(ends[edge][1]);
                    // The middle tells an edge that lies on the border or ridge from one that just
                    // ends there. An edge from x = 0 to x = 5 has its middle at 2.5, so it is not
                    // on the ridge.
                    const Point middle = a.getMidpointTo(b);
                    const bool isFlat = !isOnBorder(middle) && (roof.isRidgeFlat || !isOnRidge(middle));
                    EXPECT_EQ(triangle.isEdgeFlat(edge), isFlat) << testing::PrintToString(middle);
                }
            }
        }
    }
}

TEST(TriangleSources, AMeshWithoutMemoryForItsFlatMarksHasNoneAtAll) {
    // Refuses the search's scratch blocks from the given one on.
    class RefusingAllocator : public CountingAllocator {
    public:
        explicit RefusingAllocator(int granted) : m_granted(granted) {}
        void* allocate(unsigned size, const char* file, int line, const char* type) override {
            // Counts down for blocks of this type and leaves other allocations alone. With granted
            // = 2 the first two are served and the third is refused.
            if (std::strcmp(type, "RBTriangleMeshGeometry/Neighbours") == 0 && m_granted-- <= 0)
                return nullptr;
            return CountingAllocator::allocate(size, file, line, type);
        }

    private:
        int m_granted;
    };
    const auto countFlatEdges = [] {
        Mesh mesh;
        loadGrid(mesh, 4, 20, [](float, float) { return 0.f; });
        Array<RBTriangle> triangles;
        mesh.collectTriangles(AABB(Point(), {20, 20, 20}), &triangles, nullptr, nullptr);
        int flatEdges = 0;
        for (const RBTriangle& triangle : triangles) {
            for (unsigned edge = 0; edge < 3; ++edge)
                flatEdges += triangle.isEdgeFlat(edge) ? 1 : 0;
        }
        return flatEdges;
    };
    // Counted with the usual allocator, as the reference for a complete search.
    const int allFlatEdges = countFlatEdges();
    ASSERT_GT(allFlatEdges, 0);
    for (int granted = 0; granted < 10; ++granted) {
        SCOPED_TRACE(granted);
        RefusingAllocator allocator(granted);
        const ScopedAllocator scope(allocator);
        const int flatEdges = countFlatEdges();
        // A search that runs out of memory midway must leave no marks at all. Once granted covers
        // the blocks it needs, the full count comes back.
        EXPECT_TRUE(flatEdges == 0 || flatEdges == allFlatEdges) << flatEdges;
        if (granted == 0) {
            EXPECT_EQ(flatEdges, 0);
        }
        // The mesh and the array are gone by now. Flushing first keeps blocks that the memory
        // manager holds on to from being counted as live.
        MemoryManager::flush();
        EXPECT_EQ(allocator.liveBlocks, 0);
    }
}

// A height or a vertex that is not finite, or lies beyond the limit, is refused wherever it is, even unused
// or on a degenerate triangle. One at the limit loads, and leaves the sound cells as they were: a box rests
// on them and rays find them.
TEST(TriangleSources, RefuseHeightsAndVerticesBeyondTheCoordinateLimit) {
    constexpr float limit = RBCustomTriangleMeshGeometry::coordinateLimit;
    constexpr float infinity = std::numeric_limits<float>::infinity();
    // Only the first two are within the limit; the others are too large, infinite or not a number.
    const float values[] = {
        limit, -limit, 2 * limit, -1e20f, infinity, -infinity, std::numeric_limits<float>::quiet_NaN()};
    enum class Place { Height, UsedVertex, DegenerateTriangle, UnusedVertex };
    for (const Place place :
         {Place::Height, Place::UsedVertex, Place::DegenerateTriangle, Place::UnusedVertex}) {
        for (const float value : values) {
            SCOPED_TRACE(testing::Message() << "place " << int(place) << ", value " << value);
            World world;
            // A level grid of 1 m cells from -4 to 4, with the value at the corner (4, 4).
            Terrain terrain(9, 8, 0);
            RigidBody* ground = nullptr;
            bool loads = false;
            if (place == Place::Height) {
                terrain.heights.back() = value;
                auto* field = world.add<RBHeightFieldGeometry>();
                loads = field->loadGeometry(terrain.heights.data(), 9, 9, 8, 8);
                // A refused load leaves the field empty, which shows as a resolution of 0.
                EXPECT_EQ(field->getXResolution() == 0, !loads);
                ground = world.addShape<RBHeightFieldElement>(Point(), field);
            } else {
                if (place == Place::UsedVertex) {
                    terrain.vertices.back().setY(value);
                } else {
                    // The index of the vertex appended next, 81 for this 9 by 9 grid. The triangle
                    // 81, 81, 0 has two equal corners and so no area, while an unused vertex
                    // appears in no triangle.
                    const int far = int(terrain.vertices.size());
                    terrain.vertices.push_back({value, value, value});
                    if (place == Place::DegenerateTriangle)
                        terrain.indices.insert(terrain.indices.end(), {far, far, 0});
                }
                auto* mesh = world.add<Mesh>();
                loads = mesh->loadGeometry(terrain.vertices.data(), unsigned(terrain.vertices.size()),
                                           terrain.indices.data(), terrain.getTriangleCount());
                EXPECT_EQ(mesh->getTriangleCount() == 0, !loads);
                ground = world.addShape<RBTriangleMeshElement>(Point(), mesh);
            }
            // Also right for NaN, since a comparison with NaN is false and the load is then
            // expected to fail.
            ASSERT_EQ(loads, std::abs(value) <= limit);
            if (!loads)
                continue;

            // Covers x from 1.5 to 2.5 and z from 1.3 to 2.3, clear of the cell from 3 to 4 whose
            // corner was moved. With a half height of 0.5 it should come to rest with its centre
            // between 0.50 and 0.52.
            const RigidBody* box = world.addBox({2, 0.6f, 1.8f}, {0.5f, 0.5f, 0.5f});
            world.step(60);
            EXPECT_NEAR(box->getOrigin().getY(), 0.51f, 0.01f);
            // The rays go down at (x, -x), so they meet neither the box at (2, 1.8) nor the cell
            // with the altered corner.
            for (float x = -3.5f; x < 3; x += 1.3f) {
                RigidBody* hit = nullptr;
                EXPECT_TRUE(world.module->raycast({x, 5, -x}, {0, -1, 0}, &hit) && hit == ground) << x;
            }
        }
    }

    // Every form of input is tested before it is narrowed to single precision.
    const double far[] = {0, 0, 0, 1, 0, 0, 0, 0, 1, 1e300, 0, 0};
    const float notFinite[] = {0, 0, 0, 1, 0, 0, 0, 0, 1, 0, infinity, 0};
    const int triangle[] = {0, 1, 2};
    EXPECT_EQ(Mesh(far, 4, triangle, 1).getTriangleCount(), 0u);
    EXPECT_EQ(Mesh(notFinite, 4, triangle, 1).getTriangleCount(), 0u);
    const double heights[] = {0, 0, 0, -1e300};
    EXPECT_EQ(RBHeightFieldGeometry(heights, 2, 2, 1, 1).getXResolution(), 0u);
    for (const Mesh::VertexDataType type : {Mesh::VertexDataType::Float, Mesh::VertexDataType::Double}) {
        const bool isFloat = type == Mesh::VertexDataType::Float;
        void* vertices = isFloat ? static_cast<void*>(const_cast<float*>(notFinite))
                                 : static_cast<void*>(const_cast<double*>(far));
        Mesh mesh;
        // The last stride spans three indices, which makes a list of separate triangles; a stride
        // of one index makes a strip, as in the strip test below.
        EXPECT_FALSE(mesh.loadExternalGeometry(vertices, 4, 3 * (isFloat ? sizeof(float) : sizeof(double)),
                                               const_cast<int*>(triangle), 3, 3 * sizeof(int), type,
                                               Mesh::IndexDataType::Int32, nullptr, nullptr, nullptr,
                                               Mesh::ExtraDataType::Int32));
        EXPECT_EQ(mesh.getTriangleCount(), 0u);
    }
}

TEST(HeightField, HeightsAndNormalsAreThoseOfTheTriangles) {
    const Terrain terrain(8, 9.2f);
    const RBHeightFieldGeometry field = terrain.makeField();
    for (unsigned t = 0; t < terrain.getTriangleCount(); ++t) {
        const Triangle triangle = terrain.getTriangle(t);
        // The weights 0.2 and 0.7 leave 0.1 for the first corner, so the point is inside the
        // triangle and away from its edges.
        const Point onSurface = triangle.getPointAt(0.2f, 0.7f);
        const Point below = onSurface - Vector(0, 1, 0);
        EXPECT_NEAR(field.getHeightAtPoint(below), onSurface.getY(), 1e-5f);
        EXPECT_TRUE(isNear(field.getNormalAtPoint(below), triangle.getNormal()));

        bool inside = false;
        // For a point below the field, the closest point is the one straight above it, not the
        // nearest in space, and the point counts as inside.
        EXPECT_TRUE(isNear(field.getClosestPoint(below, &inside, nullptr, nullptr, nullptr, nullptr, nullptr),
                           onSurface));
        EXPECT_TRUE(inside);
    }

    // At this size the border rounds to just outside the grid.
    const Point beyondCorner(50, -9, 50);
    bool inside = true;
    EXPECT_TRUE(
        isNear(field.getClosestPoint(beyondCorner, &inside, nullptr, nullptr, nullptr, nullptr, nullptr),
               terrain.vertices.back()));
    // Beyond the grid nothing is inside, even this far down. The closest point is then the corner
    // itself, the height is -maxFloat and the normal points up.
    EXPECT_FALSE(inside);
    EXPECT_EQ(field.getHeightAtPoint(beyondCorner), -maxFloat);
    EXPECT_TRUE(isNear(field.getNormalAtPoint(beyondCorner), {0, 1, 0}));
}

TEST(HeightField, CollectsTheCellsUnderABoxThatReachItsHeights) {
    const double heights[] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5};
    // Four heights along x and three along z over 6 by 4, so cells are 2 by 2 and the 5 is at the
    // corner (3, 2).
    const RBHeightFieldGeometry field(heights, 4, 3, 6, 4);
    const Vector small(0.5f, 0.5f, 0.5f);
    // The first triangle of a cell has the index 2 * (row * 4 + column). A row has four heights
    // but three cells, so 6 and 7 do not occur.
    EXPECT_EQ(sortedIndices(collect(field)), (std::vector{0, 1, 2, 3, 4, 5, 8, 9, 10, 11, 12, 13}));
    // Spans x and z from -0.5 to 0.5, which is the middle column and both rows.
    EXPECT_EQ(sortedIndices(collect(field, {{0, 0.5f, 0}, small})), (std::vector{2, 3, 10, 11}));
    // A box far outside still gets the cells of the nearest column, here the first, and its huge
    // coordinate must not overflow on the way to a cell number.
    EXPECT_EQ(sortedIndices(collect(field, {{-1e20f, 0, 1}, small})), (std::vector{8, 9}));
    // Starts at a height of 5.5, above the peak of 5.
    EXPECT_TRUE(collect(field, {{2, 6, 1}, small}).isEmpty());

    // Covers heights from 2.5 to 3.5 over the last cell. Triangle 12 of that cell is level at 0
    // and is left out; triangle 13 rises to 5.
    const Array<RBTriangle> peak = collect(field, {{2, 3, 1}, small});
    ASSERT_EQ(sortedIndices(peak), std::vector{13});
    EXPECT_EQ(peak[0].getTriangle().getVertex(0), Point(1, 0, 2));
    EXPECT_EQ(peak[0].getTriangle().getVertex(1), Point(3, 5, 2));
    EXPECT_EQ(peak[0].getTriangle().getVertex(2), Point(3, 0, 0));
}

TEST(HeightField, ARayOnTheSurfaceCrossesOnlyWhereItRises) {
    const RBHeightFieldGeometry field = Terrain(5, 4, 0).makeField();
    Array<float> fractions;
    EXPECT_TRUE(
        field.getLineIntersections({-1, 0, 0}, {1, 1, 1}, &fractions, nullptr, nullptr, nullptr, nullptr));
    // This segment lies within the surface. It shares the array with the call before, so the count
    // of 1 below means that it added nothing.
    EXPECT_FALSE(
        field.getLineIntersections({-1, 0, 0}, {1, 0, 1}, &fractions, nullptr, nullptr, nullptr, nullptr));
    ASSERT_EQ(fractions.getCount(), 1u);
    EXPECT_EQ(fractions[0], 0);
}

TEST(HeightField, ASegmentThatTouchesTheSurfaceCrossesItOnce) {
    // A raised or sunken middle vertex in a flat 3 by 3 grid of width 2, at (0, ±1, 0).
    const struct {
        float middle;
        Point from, to;
        float fraction;
    } cases[] = {
        {1, {-0.9f, 1, 0}, {0.9f, 1, 0}, 0.5f},           // over a peak, level
        {1, {-0.9f, 1, -0.9f}, {0.9f, 1, 0.9f}, 0.5f},    // over a peak, across the cells' diagonals
        {-1, {-0.9f, -1, 0}, {0.9f, -1, 0}, 0.5f},        // under a pit, level
        {-1, {0.9f, -1, -0.9f}, {-0.9f, -1, 0.9f}, 0.5f}, // under a pit, along a diagonal of the cells
        {-1, {0, -2, 0}, {0, -1, 0}, 1},                  // up to the surface
        {-1, {0, 0, 0}, {0, -1, 0}, 1},                   // down to the surface
        {-1, {0, -1, 0}, {0, -2, 0}, 0},                  // down from the surface
        {-1, {0, -1, 0}, {0, 0, 0}, 0},                   // up from the surface
    };
    for (const auto& touch : cases) {
        SCOPED_TRACE(&touch - cases);
        const float heights[] = {0, 0, 0, 0, touch.middle, 0, 0, 0, 0};
        const RBHeightFieldGeometry field(heights, 3, 3, 2, 2);
        Array<float> fractions;
        field.getLineIntersections(touch.from, touch.to, &fractions, nullptr, nullptr, nullptr, nullptr);
        // The middle vertex is a corner of six triangles, but touching it must count as a single
        // crossing.
        ASSERT_EQ(fractions.getCount(), 1u);
        EXPECT_NEAR(fractions[0], touch.fraction, 1e-6f);
    }
}

TEST(HeightField, BadGridsAndGridsWithoutCellsHaveNoSurface) {
    const float heights[] = {1, 1, 1, 1};
    // Grids of 1 by 4 and 0 by 0 load without having cells. In 32 bits 65536 * 65536 wraps to 0,
    // so that count has to be caught before it is used.
    const struct {
        const float* heights;
        int xResolution, zResolution;
        bool loads;
    } cases[] = {{heights, 1, 4, true},
                 {heights, 0, 0, true},
                 {heights, -2, -2, false},
                 {heights, 65536, 65536, false},
                 {nullptr, 2, 2, false}};
    for (const auto& grid : cases) {
        // Starts with a surface, to show that a refused load drops it. The version rises to 2
        // either way: once for the constructor and once for the second load.
        RBHeightFieldGeometry field(heights, 2, 2, 1, 1);
        EXPECT_EQ(field.loadGeometry(grid.heights, grid.xResolution, grid.zResolution, 1, 1), grid.loads);
        EXPECT_EQ(field.getVersion(), 2u);
        EXPECT_TRUE(collect(field).isEmpty());
        EXPECT_FALSE(surfaceHeight(field, 0, 0));
        EXPECT_EQ(field.getHeightAtPoint({}), -maxFloat);
        EXPECT_EQ(field.getAABB().getExtent().getY(), 0);
    }
}

TEST(TriangleMesh, FindsItsTrianglesFarFromTheOrigin) {
    // At 10000 neighbouring floats are about 0.001 apart, while the cells are 10 / 32 = 0.3125
    // wide, so bounds stored with less precision could lose triangles here.
    for (const float x : {0.0f, 1000.0f, 10000.0f}) {
        const Terrain terrain(33, 10, 0.1f, {x, 0, 0});
        const Mesh mesh = terrain.makeMesh();
        for (unsigned t = 0; t < terrain.getTriangleCount() && !HasFailure(); ++t) {
            const Point corner = terrain.getTriangle(t).getVertex(t % 3);
            // The box is a single point at a corner of triangle t. It has to find t, but fewer
            // than 100 of the 2048 triangles, so returning the whole mesh would not pass.
            const std::vector<int> found = sortedIndices(collect(mesh, {corner, {}}));
            EXPECT_TRUE(std::binary_search(found.begin(), found.end(), int(t)));
            EXPECT_LT(found.size(), 100u);

            Array<RBTriangle> oriented;
            mesh.collectTriangles(OBB(Random(t).rotation(), corner, {0.01f, 0.01f, 0.01f}), &oriented,
                                  nullptr);
            const std::vector<int> foundByOBB = sortedIndices(oriented);
            // The turned box has a size and contains the corner, so it has to find at least what
            // the point found.
            EXPECT_TRUE(std::includes(foundByOBB.begin(), foundByOBB.end(), found.begin(), found.end()));

            // Close to the triangle's first corner but inside it. A miss becomes 99 and fails the
            // comparison.
            const Point onSurface = terrain.getTriangle(t).getPointAt(0.05f, 0.05f);
            EXPECT_NEAR(surfaceHeight(mesh, onSurface.getX(), onSurface.getZ()).value_or(99),
                        onSurface.getY(), 1e-3f);
        }
    }
}

TEST(TriangleMesh, RaysThroughTheVerticesOfAFlatMeshHit) {
    const Terrain terrain(9, 8, 0);
    const Mesh mesh = terrain.makeMesh();
    // The rays run exactly along edges and corners shared by several triangles, and along the
    // border, where rounding must not leave a gap. Points 1 apart and a height of 0 are exact in
    // float, so the result can be compared exactly.
    for (const Point& vertex : terrain.vertices)
        EXPECT_EQ(surfaceHeight(mesh, vertex.getX(), vertex.getZ()), 0.0f);
}

TEST(TriangleMesh, ABoxThatTouchesAFlatMeshCollectsItAtAnyHeight) {
    // About 330 heights over seven powers of ten, since the rounding of bounds without thickness
    // depends on the magnitude.
    for (float height = 1e-4f; height < 1000; height *= 1.05f) {
        const float vertices[] = {0, height, 0, 0, height, 4, 3, height, 0, 3, height, 4};
        const int triangles[] = {0, 1, 2, 1, 3, 2};
        // The box is a point inside the first triangle. The second is expected as well, although
        // the point is outside it, because its bounding box contains the point.
        ASSERT_EQ(collect(Mesh(vertices, 4, triangles, 2), {{1, height, 1}, {}}).getCount(), 2u) << height;
    }
}

TEST(TriangleMesh, ASingleValidTriangleAnswersEveryQuery) {
    const double vertices[] = {0, 1, 0, 0, 1, 4, 4, 1, 0, 8, 1, 0};
    // The first triangle repeats a corner and the third has its corners on one line, so both are
    // dropped. The one that stays keeps its index 1.
    const int triangles[] = {0, 0, 1, 0, 1, 2, 0, 2, 3};
    const Mesh mesh(vertices, 4, triangles, 3);
    EXPECT_EQ(sortedIndices(collect(mesh)), std::vector{1});
    EXPECT_EQ(surfaceHeight(mesh, 1, 1), 1.0f);
    EXPECT_EQ(mesh.getPointDistance({1, 3, 1}, nullptr, nullptr, maxFloat, nullptr, nullptr), 2);
    // Vertex 3 at (8, 1, 0) belongs to no valid triangle but still counts here and in the box: 8 *
    // 8 + 1 * 1 = 65.
    EXPECT_FLOAT_EQ(mesh.getBoundingRadius(), std::sqrt(65.0f));
    EXPECT_EQ(mesh.getAABB().getMaximum(), Point(8, 1, 4));
}

TEST(TriangleMesh, BadInputLeavesItEmpty) {
    const Terrain terrain(3, 2);
    const Point* points = terrain.vertices.data();
    const int* triangles = terrain.indices.data();
    const int negative[] = {0, 1, -1};
    // In order: an index of 8 with only 8 vertices, a negative index, two null arrays, and counts
    // one above the limits of 65536 vertices and 32768 triangles. The last two exceed the arrays,
    // so they must be refused before anything is read.
    const struct {
        const Point* vertices;
        unsigned vertexCount;
        const int* triangles;
        unsigned triangleCount;
    } cases[] = {{points, 8, triangles, 8},  {points, 9, negative, 1},      {points, 9, nullptr, 8},
                 {nullptr, 9, triangles, 8}, {points, 65537, triangles, 8}, {points, 9, triangles, 32769}};
    for (const auto& input : cases) {
        // Starts out loaded, so a refused load has to clear what was there.
        Mesh mesh = terrain.makeMesh();
        EXPECT_FALSE(
            mesh.loadGeometry(input.vertices, input.vertexCount, input.triangles, input.triangleCount));
        EXPECT_EQ(mesh.getTriangleCount() + mesh.getVertexCount(), 0u);
        EXPECT_TRUE(collect(mesh).isEmpty());
        EXPECT_FALSE(surfaceHeight(mesh, 0.1f, 0.1f));
        EXPECT_EQ(mesh.getClosestPoint({1, 1, 1}, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
                  Point());
        EXPECT_EQ(mesh.getAABB().getExtent(), Vector());
        EXPECT_EQ(mesh.getOBB().getExtent(), Vector());
        // The constructor says so only by what it leaves.
        EXPECT_EQ(
            Mesh(input.vertices, input.vertexCount, input.triangles, input.triangleCount).getTriangleCount(),
            0u);
    }
}

TEST(TriangleMesh, HoldsTheLargestNumberOfTriangles) {
    const Mesh mesh = Terrain(129, 128).makeMesh();
    const std::vector<int> found = sortedIndices(collect(mesh));
    // 128 by 128 cells make 32768 triangles. With the largest index 32767 and no duplicates, each
    // index occurs exactly once.
    ASSERT_EQ(found.size(), Mesh::maxTriangleCount);
    EXPECT_EQ(found.back(), 32767);
    EXPECT_EQ(std::adjacent_find(found.begin(), found.end()), found.end());
}

TEST(TriangleMesh, ReadsAnUnalignedQuantizedStripInPlace) {
    const std::int16_t square[4][3] = {{0, 0, 0}, {0, 0, 32767}, {32767, 0, 0}, {32767, 0, 32767}};
    constexpr unsigned stride = 7;
    unsigned char vertices[1 + 4 * stride] = {};
    // Six bytes of coordinates every seven bytes, starting at an odd offset, so a vertex cannot be
    // read through an aligned pointer. memcpy() writes them for the same reason.
    for (unsigned i = 0; i < 4; ++i)
        std::memcpy(vertices + 1 + i * stride, square[i], sizeof(square[i]));
    std::uint16_t strip[] = {0, 1, 2, 3};
    std::int16_t extraData[] = {-5, 6, 0, 0};
    float offset[] = {10, 2, 0};
    float scale[] = {4, 1, 4};

    Mesh mesh;
    ASSERT_TRUE(mesh.loadExternalGeometry(vertices + 1, 4, stride, strip, 4, 2,
                                          Mesh::VertexDataType::QuantizedInt16, Mesh::IndexDataType::UInt16,
                                          offset, scale, extraData, Mesh::ExtraDataType::Int16));
    // A strip reports one triangle per index, though four indices form just two, as the collected
    // ones show.
    EXPECT_EQ(mesh.getTriangleCount(), 4u);
    // The largest value 32767 stands for 1, which is scaled by 4 and moved: 4 + 10 = 14 for x and
    // 4 + 0 = 4 for z. A vertex number out of range gives the origin.
    EXPECT_TRUE(isNear(mesh.getVertex(3), {14, 2, 4}));
    EXPECT_EQ(mesh.getVertex(4), Point());
    EXPECT_EQ(sortedIndices(collect(mesh)), (std::vector{0, 1}));

    int index = -1, extra = 0;
    EXPECT_TRUE(mesh.getLineIntersection({11, 3, 1}, {11, 0, 1}, nullptr, nullptr, nullptr, &index, &extra));
    EXPECT_EQ(index, 0);
    EXPECT_EQ(extra, -5);

    // Reversing the strip makes the triangle under the ray the second one, so its extra data
    // changes from -5 to 6.
    std::uint16_t reversed[] = {3, 2, 1, 0};
    mesh.setExternalGeometry(mesh.getVerices(), reversed);
    EXPECT_TRUE(mesh.getLineIntersection({11, 3, 1}, {11, 0, 1}, nullptr, nullptr, nullptr, &index, &extra));
    EXPECT_EQ(extra, 6);
}

TEST(TriangleMesh, ATriangleWithAnIndexOutOfRangeHasNoNeighbours) {
    // The second triangle's last corner stands for the origin, which lies in the plane of the first.
    float vertices[] = {1, 0, 1, 3, 0, 1, 1, 0, 3};
    std::int32_t indices[] = {0, 2, 1, 0, 1, 7};
    Mesh mesh;
    ASSERT_TRUE(mesh.loadExternalGeometry(
        vertices, 3, 3 * sizeof(float), indices, 6, 3 * sizeof(std::int32_t), Mesh::VertexDataType::Float,
        Mesh::IndexDataType::Int32, nullptr, nullptr, nullptr, Mesh::ExtraDataType::Int32));
    // The triangles share the edge from vertex 0 to vertex 1 and lie in the plane y = 0. If the
    // second counted as a neighbour, that edge would be marked flat.
    const Array<RBTriangle> triangles = collect(mesh);
    ASSERT_EQ(triangles.getCount(), 2u);
    for (const RBTriangle& triangle : triangles)
        EXPECT_EQ(triangle.getFlatFeatures(), 0);
}

TEST(TriangleMesh, MaterialsAreCopiedWithItAndDroppedByASecondLoad) {
    const Terrain terrain(2, 2);
    Mesh mesh;
    RBMaterial stone;
    Array<RBMaterial*> table;
    table.append(&stone);
    const unsigned char positions[] = {1, 0};
    // The table survives the first load, which follows it. The list is set after loading, and the
    // second load drops both.
    mesh.setMaterialTable(table);
    mesh.loadGeometry(terrain.vertices.data(), 4, terrain.indices.data(), 2);
    mesh.setTriangleMaterialList(positions);

    const Mesh copy = mesh;
    mesh.loadGeometry(terrain.vertices.data(), 4, terrain.indices.data(), 2);
    EXPECT_FALSE(mesh.hasTriangleMaterials());
    EXPECT_TRUE(mesh.getMaterialTable().isEmpty());

    const Array<RBTriangle> triangles = collect(copy);
    ASSERT_EQ(triangles.getCount(), 2u);
    // Triangle 0 has position 1 in a table with one entry, which gives no material. Triangle 1 has
    // position 0, the stone.
    for (const RBTriangle& triangle : triangles)
        EXPECT_EQ(triangle.getMaterial(), triangle.getIndex() == 1 ? &stone : nullptr);
    EXPECT_EQ(copy.getTriangleMaterial(2), nullptr);
}

} // namespace
} // namespace vek::test
