/*
 * Checks that rigid body shapes survive cloning, saving and loading, that their saved bytes keep a
 * fixed layout, and that damaged bytes yield either no item or one that can be queried. The
 * fixture holds an engine and a few shapes; its tests save a shape to bytes, compare or overwrite
 * a slice of them, and load the result into an engine. Copies are judged by probe(), which turns
 * ray and closest-point answers into floats, or by their bytes. The last test needs no engine and
 * reads what shapes report to a debug recorder.
 */
#include "rigidbody/vek_harvanesolver.h"
#include "rigidbody/vek_rbboxelement.h"
#include "rigidbody/vek_rbcapsuleelement.h"
#include "rigidbody/vek_rbconvexpolyhedronelement.h"
#include "rigidbody/vek_rbheightfieldgeometry.h"
#include "rigidbody/vek_rbsphereelement.h"
#include "rigidbody/vek_rbtrianglemeshgeometry.h"
#include "rigidbody/vek_rigidbodymodule.h"
#include "support/debug_recorder.h"
#include "support/math_checks.h"
#include "support/snapshots.h"
#include "vek_engine.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

namespace vek::test {
namespace {

using Polyhedron = RBConvexPolyhedronGeometry;

constexpr Point tetrahedronPoints[] = {{0, 0, 0}, {1, 0, 0}, {0, 2, 0}, {0, 0, 3}};
// A face ends with -1, so four triangles take the 16 entries passed to the constructor below. The
// winding gives outward normals: 0, 2, 1 yields (0, 0, -1), away from the fourth point at z = 3.
constexpr int tetrahedronPolygons[] = {0, 2, 1, -1, 0, 1, 3, -1, 0, 3, 2, -1, 1, 2, 3, -1};

void insertModules(Engine& engine) {
    engine.insert(VEK_NEW RigidBodyModule(VEK_NEW HarvaneSolver()));
}

// Integers in a record are big-endian, so the expected bytes are built that way whatever the
// host's own order.
Bytes words(std::initializer_list<std::uint32_t> values) {
    Bytes bytes;
    for (const std::uint32_t value : values)
        bytes = bytes + bigEndian(value);
    return bytes;
}

// What a few segments and points find, to compare a copy with its original.
std::vector<float> probe(const RBGeometry& geometry) {
    // Made afresh on each call, so that a shape and its copy are asked about the same five points.
    Random random;
    std::vector<float> answers;
    for (int i = 0; i < 5; ++i) {
        const Point from = random.point(4);
        // No hit has a fraction of -1, so a miss differs from a hit. The segments aim at (0.1,
        // 0.1, 0.1), which lies inside the fixture's four shapes.
        float t = -1;
        geometry.getLineIntersection(from, {0.1f, 0.1f, 0.1f}, &t, nullptr, nullptr, nullptr, nullptr);
        const Point closest =
            geometry.getClosestPoint(from, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        answers.insert(answers.end(), {t, closest[0], closest[1], closest[2]});
    }
    return answers;
}

class ShapeStorage : public testing::Test {
protected:
    ShapeStorage() { insertModules(engine); }
    // Runs before the members are destroyed, so the engine is emptied while it and the shapes
    // still exist.
    ~ShapeStorage() override { engine.destroyAll(); }

    Engine engine{nullptr};
    RBSphereGeometry sphere{1.5f};
    RBCapsuleGeometry capsule{{1, 2, 3}, 0.5f};
    RBBoxGeometry box{2, 4, 6};
    Polyhedron tetrahedron{tetrahedronPoints, 4, tetrahedronPolygons, 16};
};

TEST_F(ShapeStorage, CopiesAnswerAsTheirOriginalsDo) {
    RBBoxGeometry unbuilt;
    for (RBGeometry* original :
         std::initializer_list<RBGeometry*>{&sphere, &capsule, &box, &tetrahedron, &unbuilt}) {
        SCOPED_TRACE(original->getClassName());
        // The clone belongs to the caller, hence the unique_ptr; the loaded copy is left to the
        // engine that the fixture empties.
        const std::unique_ptr<Item> clone(original->clone());
        for (RBGeometry* copy : {roundTrip(original, engine), itemCast<RBGeometry>(clone.get())}) {
            ASSERT_NE(copy, nullptr);
            EXPECT_EQ(copy->getClassID(), original->getClassID());
            EXPECT_EQ(probe(*copy), probe(*original));
        }
    }
}

template <typename Element, typename Geometry>
void expectElementCarries(Geometry& geometry, ElementId id) {
    const Frame frame = Random().frame();
    Element element(&geometry, nullptr, frame);
    const std::unique_ptr<Element> copy(itemCast<Element>(element.clone()));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getElementId(), id);

    AABB bounds;
    // Asks the clone for its bounds at its own local frame, so the comparison fails if it lost
    // either the geometry or the frame given to its source.
    copy->computeBounds(bounds, copy->getLocalGeometryFrame());
    EXPECT_EQ(bounds.getOrigin(), geometry.getBoundsAt(frame).getOrigin());
    EXPECT_EQ(bounds.getExtent(), geometry.getBoundsAt(frame).getExtent());
}

TEST_F(ShapeStorage, ElementsCarryTheirGeometries) {
    expectElementCarries<RBSphereElement>(sphere, ElementId::Sphere);
    expectElementCarries<RBCapsuleElement>(capsule, ElementId::Capsule);
    expectElementCarries<RBBoxElement>(box, ElementId::Box);
    expectElementCarries<RBConvexPolyhedronElement>(tetrahedron, ElementId::ConvexPolyhedron);
}

TEST_F(ShapeStorage, RecordsKeepTheirLayout) {
    EXPECT_TRUE(containsBytes(saveItem(&capsule), realBytes({1, 2, 3, 0.5f})));

    const Bytes snapshot = saveItem(&tetrahedron);
    // 4 vertices, 6 edges and 4 faces, then face 0: its plane, its three edges 0, 1, 2 and its
    // three vertices 0, 2, 1. The sign of -0.0f matters because bytes are compared, not numbers.
    const Bytes countsAndFirstFace =
        words({4, 6, 4}) + realBytes({0, 0, -1, -0.0f}) + words({3, 0, 1, 2, 3, 0, 2, 1});
    // Edge 0 runs from vertex 0 to vertex 2 at (0, 2, 0): direction (0, 1, 0) and length 2, then
    // its two vertices, then faces 0 and 2, which share it.
    const Bytes firstEdge = realBytes({0, 1, 0, 2}) + words({0, 2, 0, 2});
    // Vertex 3 is followed by its edges 3, 4, 5 and the faces 1, 2, 3 that contain it.
    const Bytes lastVertex = realBytes({0, 0, 3}) + words({3, 3, 4, 5, 3, 1, 2, 3});
    EXPECT_TRUE(containsBytes(snapshot, countsAndFirstFace));
    EXPECT_TRUE(containsBytes(snapshot, firstEdge));
    EXPECT_TRUE(containsBytes(snapshot, lastVertex));
}

TEST_F(ShapeStorage, PolyhedraWithAFaceWithoutAPlaneAreRefused) {
    Bytes snapshot = saveItem(&tetrahedron);
    const Bytes firstPlane = realBytes({0, 0, -1, -0.0f});
    const auto place = std::search(snapshot.begin(), snapshot.end(), firstPlane.begin(), firstPlane.end());
    ASSERT_NE(place, snapshot.end());
    const float infinity = std::numeric_limits<float>::infinity();
    for (const Bytes& plane : {realBytes({0, 0, 0, 0}), realBytes({0, 0, -1, infinity})}) {
        // Overwrites the same 16 bytes on each pass, so the iterator stays valid and the zero
        // normal is gone when the infinite distance is tried.
        std::copy(plane.begin(), plane.end(), place);
        EXPECT_EQ(loadItem(snapshot, engine), nullptr);
    }
}

TEST_F(ShapeStorage, PolyhedraWhoseVerticesLieInOnePlaneAreRefused) {
    Bytes snapshot = saveItem(&tetrahedron);
    const Bytes lastPoint = realBytes({0, 0, 3});
    const auto place = std::search(snapshot.begin(), snapshot.end(), lastPoint.begin(), lastPoint.end());
    ASSERT_NE(place, snapshot.end());
    // Moves the apex to z = 0, inside the triangle of the other three (0.2 / 1 + 0.2 / 2 = 0.3 <
    // 1). The points stay finite but span no volume.
    const Bytes flattened = realBytes({0.2f, 0.2f, 0});
    std::copy(flattened.begin(), flattened.end(), place);
    EXPECT_EQ(loadItem(snapshot, engine), nullptr);
}

// A snapshot is refused for a height or a vertex that loading would refuse.
TEST_F(ShapeStorage, HeightsAndVerticesBeyondTheCoordinateLimitAreRefused) {
    const float heights[] = {1.25f, 2.5f, 3.75f, 5.5f};
    RBHeightFieldGeometry field(heights, 2, 2, 1, 1);
    // The fourth vertex belongs to no triangle, so the refusal has to cover unused vertices too.
    const Point vertices[] = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {6.25f, 7.5f, 8.75f}};
    const int triangle[] = {0, 1, 2};
    RBTriangleMeshGeometry mesh(vertices, 4, triangle, 1);
    const float infinity = std::numeric_limits<float>::infinity();
    const std::pair<Item*, Bytes> sites[] = {{&field, realBytes({5.5f})},
                                             {&mesh, realBytes({6.25f, 7.5f, 8.75f})}};
    for (const auto& [geometry, site] : sites) {
        Bytes snapshot = saveItem(geometry);
        // The untouched snapshot has to load, or the refusals below would prove nothing.
        ASSERT_NE(loadItem(snapshot, engine), nullptr) << geometry->getClassName();
        // The last copy: a field's largest height comes before its heights.
        const auto place = std::find_end(snapshot.begin(), snapshot.end(), site.begin(), site.end());
        ASSERT_NE(place, snapshot.end());
        for (const float value : {infinity, 2 * RBCustomTriangleMeshGeometry::coordinateLimit}) {
            const Bytes bad = realBytes({value});
            std::copy(bad.begin(), bad.end(), place);
            EXPECT_EQ(loadItem(snapshot, engine), nullptr) << geometry->getClassName() << " " << value;
        }
    }
}

// A clone takes its source's reals as they are, so that a clone of a clone is still the same.
TEST_F(ShapeStorage, PolyhedronClonesAreExact) {
    Random random(7);
    std::vector<Point> cloud;
    for (int i = 0; i < 40; ++i)
        cloud.push_back(random.point(3));
    Polyhedron hull;
    ASSERT_TRUE(hull.loadGeometry(cloud.data(), static_cast<unsigned>(cloud.size()), 0.05f));

    // The table of contents that follows the record names the item by its identity.
    const auto record = [](Item* item) {
        const Bytes snapshot = saveItem(item);
        // The word just before the first record holds the position where that record ends, so the
        // slice leaves out the table.
        return Bytes(snapshot.begin() + firstRecordPosition,
                     snapshot.begin() + wordAt(snapshot, firstRecordPosition - 4));
    };
    const std::unique_ptr<Item> clone(hull.clone());
    const std::unique_ptr<Item> cloneOfClone(clone->clone());
    const Bytes original = record(&hull);
    EXPECT_TRUE(record(clone.get()) == original);
    EXPECT_TRUE(record(cloneOfClone.get()) == original);
}

TEST_F(ShapeStorage, DamagedPolyhedraAreRefusedOrSafeToQuery) {
    // Guards against a test that passes because nothing was loaded and so nothing was queried.
    int accepted = 0;
    expectSurvivesDamage(saveItem(&tetrahedron), insertModules, [&](Engine& damaged) {
        for (Item* item : damaged.getItems()) {
            if (const auto* geometry = itemCast<RBGeometry>(item)) {
                probe(*geometry);
                ++accepted;
            }
        }
    });
    EXPECT_GT(accepted, 0) << "altered coordinates should still load";
}

TEST(ShapeDebugging, ShapesPublishTheirSizes) {
    // Declared first, so it exists when the shapes are constructed and outlives them.
    const DebugRecorder debugger;
    RBSphereGeometry sphere(1);
    RBCapsuleGeometry capsule({0, 1, 0}, 1);
    RBBoxGeometry box(2, 4, 6);
    using Labels = std::vector<std::string>;
    EXPECT_EQ(debugger.getLabels(&capsule), (Labels{"Managed", "UserData", "Radius", "Extent"}));
    EXPECT_EQ(debugger.getLabels(&box), (Labels{"Managed", "UserData", "Triangle data", "Corner"}));
    EXPECT_EQ(debugger.getName(&box), "RBBoxGeometry");

    sphere.setRadius(2);
    box.setYSize(10);
    EXPECT_EQ(debugger.getValue<float>(&sphere, "Radius"), 2);
    // Half of each size: (2, 10, 6) gives (1, 5, 3).
    EXPECT_EQ(debugger.getValue<Point>(&box, "Corner"), Point(1, 5, 3));

    // Two triangles for each of the box's six sides. The size counts its own four bytes as well.
    struct TriangleBlock {
        std::uint32_t size;
        Point corners[12][3];
    };
    const auto block = debugger.getValue<TriangleBlock>(&box, "Triangle data");
    ASSERT_TRUE(block);
    EXPECT_EQ(block->size, sizeof(TriangleBlock));
    // The origin is inside the box, so the sign of the plane's constant tells which way a triangle
    // faces.
    for (const auto& [a, b, c] : block->corners)
        EXPECT_GT(Plane(a, b, c).getD(), 0) << "the triangles face inwards";
}

} // namespace
} // namespace vek::test
