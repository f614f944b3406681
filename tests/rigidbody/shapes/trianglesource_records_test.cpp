/*
 * Checks how height fields and triangle meshes are stored: that snapshots and clones keep the
 * surface and its materials, that the bytes follow a fixed order, and that damaged bytes are
 * refused or yield geometries that answer queries. The fixture builds both geometries from one
 * small terrain and gives the mesh a material on one triangle. Copies are compared through
 * collected triangles and vertical rays, and the last test reads the triangles sent to a debugger.
 */
#include "terrain.h"

#include "rigidbody/vek_harvanesolver.h"
#include "rigidbody/vek_rbmaterial.h"
#include "rigidbody/vek_rigidbodymodule.h"
#include "support/debug_recorder.h"
#include "support/snapshots.h"
#include "vek_engine.h"

#include <bit>
#include <memory>

namespace vek::test {
namespace {

using Mesh = RBTriangleMeshGeometry;

void insertModule(Engine& engine) {
    engine.insert(VEK_NEW RigidBodyModule(VEK_NEW HarvaneSolver));
}

// A failed cast gives an empty pointer, which expectSameSurface() reports.
template <typename Geometry>
std::unique_ptr<Geometry> cloneOf(Geometry& geometry) {
    return std::unique_ptr<Geometry>(itemCast<Geometry>(geometry.clone()));
}

void expectSameSurface(const RBCustomTriangleMeshGeometry* copy,
                       const RBCustomTriangleMeshGeometry& original) {
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getAABB().getMaximum(), original.getAABB().getMaximum());
    EXPECT_EQ(sortedIndices(collect(*copy)), sortedIndices(collect(original)));
    // Compares optionals for exact equality, so a miss has to match a miss. That lets the same
    // check serve for empty meshes.
    for (float x = -1.9f; x < 2; x += 0.3f)
        EXPECT_EQ(surfaceHeight(*copy, x, -0.9f), surfaceHeight(original, x, -0.9f));
}

class TriangleSourceRecords : public testing::Test {
protected:
    TriangleSourceRecords() {
        insertModule(engine);
        Array<RBMaterial*> table;
        table.append(nullptr);
        table.append(&material);
        // One position in the table for each of the 8 triangles of a 3 by 3 grid. Triangle 1 gets
        // the material; the others get entry 0, which is null.
        const unsigned char positions[8] = {0, 1};
        mesh.setMaterialTable(table);
        mesh.setTriangleMaterialList(positions);
    }
    ~TriangleSourceRecords() override { engine.destroyAll(); }

    Engine engine{nullptr};
    // Declared before field and mesh, whose initialisers read it.
    Terrain terrain{3, 4};
    RBMaterial material{0.5f, 0.25f, 0};
    RBHeightFieldGeometry field = terrain.makeField();
    Mesh mesh = terrain.makeMesh();
};

TEST_F(TriangleSourceRecords, SnapshotsAndClonesHaveTheSameSurface) {
    expectSameSurface(roundTrip(&field, engine), field);
    expectSameSurface(cloneOf(field).get(), field);

    const Mesh* loaded = roundTrip(&mesh, engine);
    expectSameSurface(loaded, mesh);
    ASSERT_TRUE(loaded && loaded->getTriangleMaterial(1));
    EXPECT_EQ(loaded->getTriangleMaterial(0), nullptr);
    // Loading creates another material, so it is recognised by its value. A clone refers to the
    // same material, so there the pointers are compared.
    EXPECT_EQ(loaded->getTriangleMaterial(1)->getNominalDynamicFriction(), 0.25f);
    EXPECT_EQ(loaded->getOBB().getExtent(), mesh.getOBB().getExtent());
    expectSameSurface(cloneOf(mesh).get(), mesh);
    EXPECT_EQ(cloneOf(mesh)->getTriangleMaterial(1), &material);

    // The smallest meshes: a single triangle, and vertices without triangles.
    for (const unsigned triangleCount : {1, 0}) {
        mesh.loadGeometry(terrain.vertices.data(), 9, terrain.indices.data(), triangleCount);
        expectSameSurface(roundTrip(&mesh, engine), mesh);
    }
}

TEST_F(TriangleSourceRecords, FieldsAreStoredInTheirFixedOrder) {
    const float heights[] = {1, 2, 3, 4, 5, 6};
    field.loadGeometry(heights, 2, 3, 7, 8);
    // After the sizes 7 and 8 come the resolutions 2 and 3. The 6 is the largest height, and the
    // last six reals are the heights in the order given.
    EXPECT_TRUE(containsBytes(saveItem(&field), realBytes({0, 7, 8}) + hex("00000002 00000003") +
                                                    realBytes({6, 1, 1, 2, 3, 4, 5, 6})));

    const float vertices[] = {0, 0, 0, 0, 0, 4, 3, 0, 0, 3, 0, 4};
    const int triangles[] = {0, 1, 2, 1, 3, 2};
    mesh.loadGeometry(vertices, 4, triangles, 2);
    const Bytes snapshot = saveItem(&mesh);
    // The box has the centre (1.5, 0, 2) and an equal half extent. Then come 4 vertices and 6
    // indices, first as counts and then in full. The closing 5 is the distance from the origin to
    // the farthest vertex, (3, 0, 4).
    EXPECT_TRUE(containsBytes(snapshot, realBytes({1.5f, 0, 2, 1.5f, 0, 2}) + hex("01 00000004 00000006") +
                                            realBytes({0, 0, 0, 0, 0, 4, 3, 0, 0, 3, 0, 4}) +
                                            hex("00000000 00000001 00000002 00000001 00000003 00000002") +
                                            realBytes({5})));
    // The root's links to triangles 1 and 0, an empty material table, and no material list.
    EXPECT_TRUE(containsBytes(snapshot, hex("0003 0001 00000000 00")));
}

TEST_F(TriangleSourceRecords, TheHostsArraysReachACloneButNotAFile) {
    // A strip of six indices makes four triangles, yet the arrays of extra data and material
    // positions have an entry for each index.
    std::int16_t strip[] = {0, 3, 1, 4, 2, 5};
    std::int32_t extraData[] = {10, 11, 12, 13, 0, 0};
    const unsigned char positions[6] = {};
    mesh.loadExternalGeometry(terrain.vertices.data(), 9, sizeof(Point), strip, 6, 2,
                              Mesh::VertexDataType::Float, Mesh::IndexDataType::Int16, nullptr, nullptr,
                              extraData, Mesh::ExtraDataType::Int32);
    mesh.setTriangleMaterialList(positions);
    ASSERT_EQ(collect(mesh).getCount(), 4u);

    const auto clone = cloneOf(mesh);
    expectSameSurface(clone.get(), mesh);
    EXPECT_EQ(clone->getExtraGeometryData(3), 13);

    // The counts 9 and 6 are written, but the byte before them is 00 where a mesh with its own
    // arrays has 01, and what is loaded equals an empty mesh.
    EXPECT_TRUE(containsBytes(saveItem(&mesh), hex("00 00000009 00000006 00000000 00000000")));
    expectSameSurface(roundTrip(&mesh, engine), Mesh());
}

TEST_F(TriangleSourceRecords, DamagedRecordsAreRefusedOrSafeToQuery) {
    unsigned survivors = 0;
    const auto query = [&](Engine& world) {
        for (Item* item : world.getItems()) {
            const auto* loaded = itemCast<RBCustomTriangleMeshGeometry>(item);
            if (!loaded)
                continue;
            ++survivors;
            // A 3 by 3 field numbers its triangles 0 to 3 and 6 to 9, skipping two at the end of a
            // row, and the mesh has 0 to 7. So 9 is the largest index that may appear.
            for (const RBTriangle& triangle : collect(*loaded))
                EXPECT_LT(triangle.getIndex(), 10);
            float fraction = 0;
            loaded->getLineIntersection({-3, 2, -2}, {3, -2, 1}, &fraction, nullptr, nullptr, nullptr,
                                        nullptr);
            loaded->getClosestPoint({}, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        }
    };
    expectSurvivesDamage(saveItem(&field), insertModule, query);
    expectSurvivesDamage(saveItem(&mesh), insertModule, query);
    // Shows that some damaged records did load, so that the queries above were run.
    EXPECT_GT(survivors, 0u);
}

TEST_F(TriangleSourceRecords, ADebuggerIsSentTheTriangles) {
    const auto block = [](std::initializer_list<Point> corners) {
        Bytes bytes;
        for (const Point& corner : corners)
            for (const float word : {corner[0], corner[1], corner[2], 0.0f})
                bytes = bytes + littleEndian(std::bit_cast<std::uint32_t>(word));
        return bytes;
    };
    const Terrain cell(2, 4);
    const std::vector<Point>& v = cell.vertices;
    const DebugRecorder recorder;
    // Loaded while the recorder is listening; the fixture constructed the field before that.
    field.loadGeometry(cell.heights.data(), 2, 2, 4, 4);

    // First as they collide, then split along the other diagonal.
    const Bytes size = littleEndian(4 + 2 * 48);
    EXPECT_TRUE(containsBytes(recorder.getBytes(), size + block({v[0], v[2], v[1], v[2], v[3], v[1]})));
    // This pair shares the diagonal from 0 to 3 and winds the other way round, so its triangles
    // face down.
    EXPECT_TRUE(containsBytes(recorder.getBytes(), size + block({v[0], v[3], v[2], v[0], v[1], v[3]})));
    EXPECT_EQ(recorder.getLabels(&field), std::vector<std::string>(2, "Triangle data"));
}

} // namespace
} // namespace vek::test
