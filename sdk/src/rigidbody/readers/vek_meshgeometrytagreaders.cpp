/*
 * Reads height fields and triangle meshes. Numbers are collected as they arrive, and onEnd passes
 * them to loadGeometry, whose failure stops the item from being inserted. The mesh reader has
 * child readers for vertices, triangles and materials; onChildEnd copies their results into the
 * mesh reader, where the triangle list is split into indices and material numbers.
 */
#include "rigidbody/vek_rbheightfieldgeometrytagreader.h"
#include "rigidbody/vek_rbtrianglemeshgeometrytagreader.h"

#include "rigidbody/vek_rbheightfieldgeometry.h"
#include "rigidbody/vek_rbmaterial.h"
#include "rigidbody/vek_rbtrianglemeshgeometry.h"

namespace vek {

void RBHeightFieldGeometryTagReader::onAttribute(const String& name, float value) {
    if (name == "xresolution")
        readInteger(name, value, m_xResolution);
    else if (name == "zresolution")
        readInteger(name, value, m_zResolution);
    else if (name == "xsize")
        readPositive(name, value, m_xSize);
    else if (name == "zsize")
        readPositive(name, value, m_zSize);
}

void RBHeightFieldGeometryTagReader::onContents(float value) {
    if (!requireNumbers("heights", 1, &value, 1))
        return;
    // The capacity doubles and adds one until getGridSize caps it. For a grid of 10 heights it
    // goes 0, 1, 3, 7, 10; at the eleventh height the new buffer would be no larger than the old,
    // which is how surplus heights are detected. Doubling in 64 bits keeps the product from
    // wrapping.
    if (m_heightCount == m_heights.getCount()) {
        // The buffer grows with the heights that are there, whatever the resolutions claim.
        const std::uint64_t capacity = std::min(2 * std::uint64_t{m_heightCount} + 1, getGridSize());
        Buffer<double> larger(static_cast<unsigned>(capacity), "HeightFieldReaderData");
        if (larger.getCount() <= m_heightCount) {
            fail("Too many heights");
            return;
        }
        std::copy(m_heights.begin(), m_heights.end(), larger.begin());
        m_heights = std::move(larger);
    }
    m_heights[m_heightCount++] = value;
}

void RBHeightFieldGeometryTagReader::onEnd() {
    // onContents stops at the grid size, so a different count here means that heights are missing.
    // Without this test loadGeometry could be given fewer values than the grid has points.
    if (m_heightCount != getGridSize()) {
        fail("Too few heights");
        return;
    }
    auto* field = holdItem(VEK_NEW RBHeightFieldGeometry());
    if (!field->loadGeometry(m_heights.getData(), static_cast<int>(m_xResolution),
                             static_cast<int>(m_zResolution), m_xSize, m_zSize)) {
        fail("The resolutions and sizes make no grid, or a height is more than 2^30 from the origin");
        return;
    }
    insertItem();
    ItemTagReader::onEnd();
}

void RBTriangleMeshGeometryTagReader::PolygonsTagReader::onAttribute(const String& name, bool value) {
    if (name == "material")
        m_hasMaterial = value;
}

void RBTriangleMeshGeometryTagReader::PolygonsTagReader::onContents(float value) {
    // Negative numbers are dropped without a failure: 0 1 2 -1 3 4 5 gives the same six entries as
    // it would without the -1.
    if (int number = 0; value >= 0 && readInteger("triangles", value, number))
        m_triangles.append(number);
}

void RBTriangleMeshGeometryTagReader::MaterialTagReader::onAttribute(const String& name, float value) {
    if (name == "id")
        readInteger(name, value, m_id);
}

void RBTriangleMeshGeometryTagReader::MaterialTagReader::onAttribute(const String& name,
                                                                     const String& value) {
    if (name == "rbmaterial")
        m_material = find<RBMaterial>(value);
}

TagReader* RBTriangleMeshGeometryTagReader::getTagReader(const String& path) {
    if (path.endsWith("/vertices"))
        return VEK_NEW VerticesTagReader();
    if (path.endsWith("/triangles"))
        return VEK_NEW PolygonsTagReader();
    if (path.endsWith("/material"))
        return VEK_NEW MaterialTagReader();
    return ItemTagReader::getTagReader(path);
}

void RBTriangleMeshGeometryTagReader::onChildEnd(const String& name, TagReader* child) {
    if (const auto* vertices = readerCast<VerticesTagReader>(child)) {
        m_vertices = vertices->getVertices();
    } else if (const auto* triangles = readerCast<PolygonsTagReader>(child)) {
        takeTriangles(*triangles);
    } else if (const auto* entry = readerCast<MaterialTagReader>(child)) {
        // The table only grows here, so ids may come in any order: after id 3 it has 4 entries,
        // and id 1 then fills its place without cutting it. A repeated id replaces the earlier
        // material.
        m_materialTable.resize(std::max(m_materialTable.getCount(), entry->getId() + 1u));
        m_materialTable[entry->getId()] = entry->getMaterial();
    }
    ItemTagReader::onChildEnd(name, child);
}

// With materials the list holds four numbers per triangle, otherwise three. 0 1 2 5 2 1 3 0 splits
// into indices 0 1 2 2 1 3 and materials 5 0. The integer division drops an incomplete group at
// the end, and without materials the second buffer is empty, so its loop does nothing.
void RBTriangleMeshGeometryTagReader::takeTriangles(const PolygonsTagReader& reader) {
    constexpr const char* allocationType = "TriangleMeshReaderData";
    const Array<int>& numbers = reader.getTriangles();
    const unsigned stride = reader.hasMaterial() ? 4 : 3;
    const unsigned triangleCount = numbers.getCount() / stride;
    m_indices = Buffer<int>(3 * triangleCount, allocationType);
    m_triangleMaterials = Buffer<unsigned char>(reader.hasMaterial() ? triangleCount : 0, allocationType);
    for (unsigned i = 0; i < m_indices.getCount() / 3; ++i)
        std::copy_n(&numbers[stride * i], 3, &m_indices[3 * i]);
    for (unsigned i = 0; i < m_triangleMaterials.getCount(); ++i)
        m_triangleMaterials[i] = static_cast<unsigned char>(numbers[stride * i + 3]);
}

void RBTriangleMeshGeometryTagReader::onEnd() {
    auto* mesh = holdItem(VEK_NEW RBTriangleMeshGeometry());
    if (!mesh->loadGeometry(m_vertices.getData(), m_vertices.getCount(), m_indices.getData(),
                            m_indices.getCount() / 3)) {
        fail("The mesh is too large, a triangle names a missing vertex, "
             "or a vertex is more than 2^30 from the origin");
        return;
    }
    // Trailing entries without a material are cut off. If no entry remains, the mesh gets neither
    // a table nor a triangle list.
    while (!m_materialTable.isEmpty() && !m_materialTable.getLast())
        m_materialTable.removeLast();
    if (!m_materialTable.isEmpty()) {
        mesh->setMaterialTable(m_materialTable);
        mesh->setTriangleMaterialList(m_triangleMaterials.getData());
    }
    insertItem();
    ItemTagReader::onEnd();
}

} // namespace vek
