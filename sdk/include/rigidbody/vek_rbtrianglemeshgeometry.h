#pragma once

#include "rigidbody/vek_aabboptimizedtree.h"
#include "rigidbody/vek_aabbtreemeshprovider.h"
#include "rigidbody/vek_rbcustomtrianglemeshgeometry.h"
#include "vek_obb.h"

#include <optional>

namespace vek {

/// A static mesh of vertices and index triples, either copied or read in place from the host's memory.
///
/// Queries walk a tree of boxes, from which degenerate triangles are left out. A triangle's index is its
/// position in the index array. Triangles are neighbours where they share vertices whose coordinates are
/// equal (-0 and +0 alike), whether or not they share their indices
/// (`RBTriangle::getFlatFeatures`). Replacing the triangles drops the materials, so set them after loading. A
/// copy shares only what the host owns.
class VEK_API RBTriangleMeshGeometry : public RBCustomTriangleMeshGeometry, public AABBTreeMeshProvider {
    VEK_ITEM(RBTriangleMeshGeometry, RBCustomTriangleMeshGeometry, 2045)

public:
    enum class VertexDataType : std::uint32_t {
        Float = 0,
        Double = 1,
        /// Signed; a coordinate is value * scale / 32767 + offset.
        QuantizedInt16 = 2,
    };
    enum class IndexDataType : std::uint32_t { Int32 = 0, UInt32 = 1, Int16 = 2, UInt16 = 3 };
    enum class ExtraDataType : std::uint32_t { Int32 = 0, Int16 = 1 };

    static constexpr unsigned maxTriangleCount = AABBOptimizedTree::maxPrimitiveCount;
    static constexpr unsigned maxVertexCount = 65536;

    RBTriangleMeshGeometry();
    /// Loads as `loadGeometry` does. A mesh that it refuses is left without triangles: `getTriangleCount` is
    /// 0.
    /// @{
    RBTriangleMeshGeometry(const Point* vertices, unsigned vertexCount, const int* triangles,
                           unsigned triangleCount);
    RBTriangleMeshGeometry(const float* vertices, unsigned vertexCount, const int* triangles,
                           unsigned triangleCount);
    RBTriangleMeshGeometry(const double* vertices, unsigned vertexCount, const int* triangles,
                           unsigned triangleCount);
    /// @}

    /// Copies the vertices (three numbers each, if not points) and three indices for each triangle. Counts
    /// above the limits, a missing array, an index out of range, or a vertex that is not finite or lies
    /// beyond the `coordinateLimit` leave the mesh empty, with an error message, and give false.
    /// @{
    bool loadGeometry(const Point* vertices, unsigned vertexCount, const int* triangles,
                      unsigned triangleCount);
    bool loadGeometry(const float* vertices, unsigned vertexCount, const int* triangles,
                      unsigned triangleCount);
    bool loadGeometry(const double* vertices, unsigned vertexCount, const int* triangles,
                      unsigned triangleCount);
    /// @}

    /// Uses the host's arrays in place: they must outlive the mesh, and need no alignment. Strides are in
    /// bytes, from one vertex or triangle to the next; an index stride of one index makes a strip, in which
    /// triangle t has the entries t, t + 1 and t + 2. The offset and the scale are three floats each, needed
    /// for quantized vertices only. Fails like `loadGeometry`, except that an index out of range stands for
    /// the origin. Every vertex is checked here: arrays changed later are the host's to keep sound.
    ///
    /// A clone shares the arrays. A snapshot does not hold them, and gives back an empty mesh.
    bool loadExternalGeometry(void* vertices, unsigned vertexCount, unsigned vertexStride, void* indices,
                              unsigned indicesSize, unsigned indexStride, VertexDataType vertexDataType,
                              IndexDataType indexDataType, float* vertexOffset, float* vertexScale,
                              void* extraData, ExtraDataType extraDataType);

    /// Switches to other arrays of the same layout, and recomputes nothing. A mesh that had copies frees them
    /// and expects their layout: points and 32-bit indices. A null array empties the mesh.
    void setExternalGeometry(void* vertices, void* indices);

    bool hasInternalData() const { return m_ownsData; }

    /// The host's arrays; null while the mesh has its own.
    /// @{
    void* getVerices() const { return m_layout.vertices; }
    void* getIndices() const { return m_layout.indices; }
    /// @}

    unsigned getVertexCount() const { return m_vertexCount; }
    unsigned getVertexStride() const { return m_layout.vertexStride; }
    unsigned getIndicesSize() const { return m_indicesSize; }
    unsigned getIndexStride() const { return m_layout.indexStride; }

    /// For a strip this is the number of indices; its last two triangles are degenerate.
    unsigned getTriangleCount() const;

    /// The origin for a number out of range.
    Point getVertex(unsigned vertex) const;

    /// The numbers of a triangle's vertices; zeros for a triangle out of range.
    void getIndices(unsigned triangle, unsigned& a, unsigned& b, unsigned& c) const;

    /// A box fitted to the vertices.
    const OBB& getOBB() const { return m_obb; }

    /// The box, in the parent space of `frame`, around the oriented box placed there.
    AABB getBoundsAt(const Frame& frame) const { return frame.transformToParent(m_obb).getAABB(); }

    /// The largest distance of a vertex from the geometry's origin.
    float getBoundingRadius() const { return m_boundingRadius; }

    /// One word for each triangle, or null. The host keeps ownership.
    void setExtraDataArray(void* extraData, ExtraDataType type = ExtraDataType::Int32) {
        m_extraData = {extraData, type};
    }
    void* getExtraDataArray() const { return m_extraData.words; }

    /// 0 without extra data.
    int getExtraGeometryData(unsigned triangle) const;

    /// The materials that the triangle material list chooses from. The host keeps ownership of them.
    void setMaterialTable(const Array<RBMaterial*>& materials) { m_materialTable = materials; }
    const Array<RBMaterial*>& getMaterialTable() const { return m_materialTable; }

    /// Copies one position in the material table for each triangle; null drops the list. A triangle whose
    /// position is beyond the table has no material of its own.
    void setTriangleMaterialList(const unsigned char* positions);
    const unsigned char* getTriangleMaterialList() const { return m_triangleMaterials.getData(); }

    bool hasTriangleMaterials() const override { return !m_triangleMaterials.isEmpty(); }
    RBMaterial* getTriangleMaterial(unsigned triangle) const override;

    void collectTriangles(const AABB& box, Array<RBTriangle>* triangles, int*,
                          ElementInteraction*) const override;
    virtual void collectTriangles(const OBB& box, Array<RBTriangle>* triangles, int*) const;

    /// The distance to the nearest triangle. If none is nearer than `maxDistance`, FLT_MAX, and nothing is
    /// written. Every output may be null.
    float getPointDistance(const Point& point, Point* closest, Direction* normal, float maxDistance,
                           int* index, int* extraData) const;

    /// The origin for a mesh without triangles. No point is inside.
    Point getClosestPoint(const Point& point, bool* inside, Direction* normal, int*, int* index,
                          int* extraData, ElementInteraction*) const override;

    /// Triangles are hit from both sides; the normal is always the one that their winding gives.
    bool getLineIntersection(const Point& from, const Point& to, float* fraction, Direction* normal, int*,
                             int* index, int* extraData) const override;

    /// Hits are not sorted. True when `fractions` is not empty afterwards.
    bool getLineIntersections(const Point& from, const Point& to, Array<float>* fractions,
                              Array<Direction>* normals, int*, Array<int>* indices,
                              Array<int>* extraData) const override;

    using RBCustomTriangleMeshGeometry::getAABB;
    unsigned getPolygonCount() const override { return getTriangleCount(); }
    void getAABB(unsigned* triangles, unsigned count, AABB& box) const override;
    float getSplitValue(unsigned triangle, unsigned axis) const override;
    float getSplitValue(unsigned* triangles, unsigned count, const AABB&, unsigned axis) const override;
    bool shouldSubdivide(unsigned*, unsigned, const AABB&) const override { return true; }
    bool isTriangleValid(unsigned triangle) const override;

    void serialize(SerializeOutputAdapter* out) override;
    void serialize(SerializeInputAdapter* in) override;

private:
    friend class RBUtil;

    /// Where the host's arrays are and how to read them. The defaults describe the mesh's own arrays.
    struct Layout {
        void* vertices = nullptr;
        unsigned vertexStride = sizeof(Point);
        VertexDataType vertexDataType = VertexDataType::Float;
        const float* vertexOffset = nullptr;
        const float* vertexScale = nullptr;
        void* indices = nullptr;
        unsigned indexStride = 3 * sizeof(std::uint32_t);
        IndexDataType indexDataType = IndexDataType::UInt32;

        unsigned getIndexSize() const;
        bool isStrip() const { return indexStride == getIndexSize(); }
        Point readVertex(unsigned vertex) const;
        bool isVertexWithinLimit(unsigned vertex) const;
        unsigned readIndex(unsigned triangle, unsigned corner) const;
    };

    struct ExtraData {
        void* words = nullptr;
        ExtraDataType type = ExtraDataType::Int32;
    };

    struct NearestTriangle;

    template <typename Source>
    bool load(const Source* vertices, unsigned vertexCount, const int* triangles, unsigned triangleCount);
    void allocateData(unsigned vertexCount, unsigned indicesSize);
    void deallocateData();
    void unload();
    bool refuse(const char* reason);
    bool hasValidIndices() const;
    void scaleVertices(float factor);

    void precalcFeatures();
    void buildTree();
    void findLoneTriangle();
    void findFlatFeatures();
    bool findSharedVertices(Buffer<unsigned>& shared) const;

    void writeArrays(SerializeOutputAdapter* out) const;
    void readArrays(SerializeInputAdapter* in);
    void writeMaterials(SerializeOutputAdapter* out) const;
    void readMaterials(SerializeInputAdapter* in);

    /// The mesh's own indices were checked when they were loaded; the host's are checked on every use.
    Triangle getTriangle(unsigned triangle) const {
        if (triangle >= m_indices.getCount() / 3) [[unlikely]]
            return getCheckedTriangle(triangle);
        const std::uint32_t* corners = &m_indices[3 * triangle];
        return Triangle(m_vertices[corners[0]], m_vertices[corners[1]], m_vertices[corners[2]]);
    }
    Triangle getCheckedTriangle(unsigned triangle) const;
    RBTriangle getRBTriangle(unsigned triangle) const;

    template <typename Box>
    void collect(const Box& box, Array<RBTriangle>& triangles) const;
    template <typename Enters, typename Visit>
    void forEachCandidate(const Enters& enters, const Visit& visit) const;
    void testTriangle(unsigned triangle, NearestTriangle& nearest) const;
    void searchNearest(const AABBOptimizedNode& node, NearestTriangle& nearest) const;
    void reportTriangle(unsigned triangle, Direction* normal, int* index, int* extraData) const;

    bool m_ownsData = true;
    unsigned m_vertexCount = 0;
    unsigned m_indicesSize = 0;
    Buffer<Point> m_vertices;
    Buffer<std::uint32_t> m_indices;
    Layout m_layout;
    ExtraData m_extraData;

    Array<RBMaterial*> m_materialTable;
    Buffer<unsigned char> m_triangleMaterials;
    Buffer<unsigned char> m_flatFeatures; ///< `RBTriangle::getFlatFeatures` of each triangle.

    AABBOptimizedTree m_tree;
    std::optional<unsigned> m_loneTriangle; ///< The only valid triangle, over which a tree has no nodes.
    OBB m_obb;
    float m_boundingRadius = 0;
};

} // namespace vek
