/*
 * Keeps a triangle mesh either as its own copy of the vertices and indices or as a view of the
 * host's arrays, and answers queries about its triangles. m_ownsData tells which of the two is in
 * use, and getVertex and getIndices hide the difference from the code that derives data. A load
 * checks its input, stores the arrays and then has precalcFeatures derive the radius, boxes, tree
 * and flat features. A refused load leaves an empty mesh. Streams carry the arrays, radius,
 * oriented box, tree and materials; the lone triangle and flat features are found again after
 * reading.
 */
#include "rigidbody/vek_rbtrianglemeshgeometry.h"

#include "rigidbody/vek_aabbtree.h"
#include "rigidbody/vek_rbmaterial.h"
#include "serialize/vek_serializeinputadapter.h"
#include "serialize/vek_serializeoutputadapter.h"
#include "vek_coordinatelimit.h"
#include "vek_debug.h"
#include "vek_pointbits.h"
#include "vek_pointbounds.h"
#include "vek_remotedebug.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <numeric>
#include <span>
#include <tuple>

namespace vek {
namespace {

constexpr const char* materialsAllocationType = "Undefined";
constexpr const char* tooLarge = "it has too many vertices or triangles";
constexpr const char* arrayMissing = "an array is missing";
constexpr const char* vertexBeyondLimit = "a vertex is not finite, or is more than 2^30 from the origin";
/// The tag of the blocks that the search for flat edges and vertices needs only while it runs.
constexpr const char* neighboursScratchType = "RBTriangleMeshGeometry/Neighbours";

/// Element `index` of a host's array, which may be unaligned.
template <typename T>
T readElement(const void* array, std::size_t index) {
    // Copied bytewise, because dereferencing a misaligned pointer to T would be undefined
    // behaviour.
    T element;
    std::memcpy(&element, static_cast<const std::byte*>(array) + index * sizeof(T), sizeof(T));
    return element;
}

// The stride counts bytes, not elements, so a record may hold other data after the part that is
// read.
const void* recordAt(const void* array, std::size_t index, std::size_t stride) {
    return static_cast<const std::byte*>(array) + index * stride;
}

// Expects three coordinates packed one after another. Integers are converted as they are;
// readVertex applies the scale and offset of quantized vertices.
template <typename Coordinate>
Point readPoint(const void* xyz) {
    const auto coordinate = [&](unsigned axis) {
        return static_cast<float>(readElement<Coordinate>(xyz, axis));
    };
    return Point(coordinate(0), coordinate(1), coordinate(2));
}

// With the overload for Point below, lets load treat all its sources alike. Here a vertex is three
// consecutive numbers, so vertex 2 starts at element 6.
template <typename Coordinate>
Point pointAt(const Coordinate* coordinates, unsigned index) {
    return readPoint<Coordinate>(coordinates + 3 * index);
}

Point pointAt(const Point* points, unsigned index) {
    return points[index];
}

/// Tests the numbers as they are given, before doubles are narrowed to floats.
template <typename Coordinate>
bool isVertexWithinLimit(const Coordinate* coordinates, unsigned index) {
    return std::all_of(coordinates + 3 * index, coordinates + 3 * index + 3,
                       [](Coordinate coordinate) { return isWithinCoordinateLimit(coordinate); });
}

bool isVertexWithinLimit(const Point* points, unsigned index) {
    return isWithinCoordinateLimit(points[index]);
}

/// One triangle's side of an edge of a mesh.
struct EdgeEnd {
    // The vertices are stored in ascending order so that both sides of an edge get the same key
    // whatever their winding. Triangles (0, 1, 2) and (2, 1, 3) share the edge 1-2: both ends have
    // low 1 and high 2, but only the first is forward. `edge` is the edge's number, 0 to 2, within
    // its triangle.
    unsigned low, high, triangle, edge;
    bool forward; ///< Whether the triangle's winding runs from `low` to `high`.
};

/// An edge is flat where exactly two triangles share it and lie nearly in one plane; one whose winding runs
/// the same way as its neighbour's faces the other way. Sorts the ends by their vertices.
void markFlatEdges(std::span<EdgeEnd> ends, const Buffer<Direction>& normals,
                   Buffer<unsigned char>& features) {
    // Ignores the triangle, so the ends of one edge compare as equal. That puts them side by side
    // after sorting and lets the loop below find where a group stops.
    const auto byVertices = [](const EdgeEnd& a, const EdgeEnd& b) {
        return a.low != b.low ? a.low < b.low : a.high < b.high;
    };
    std::sort(ends.begin(), ends.end(), byVertices);
    const auto endCount = static_cast<unsigned>(ends.size());
    for (unsigned first = 0; first < endCount;) {
        unsigned last = first + 1;
        while (last < endCount && !byVertices(ends[first], ends[last]))
            ++last;
        // A single end is a border of the mesh, and three or more leave no unique neighbour, so
        // neither kind is flat.
        if (last - first == 2) {
            const EdgeEnd& a = ends[first];
            const EdgeEnd& b = ends[first + 1];
            const Direction& normal = normals[b.triangle];
            const float cosine = normals[a.triangle].dot(a.forward != b.forward ? normal : -normal);
            if (cosine > RBTriangle::flatCosine) {
                // An edge that bends gently still counts as flat but also sets the fold bit. That
                // bit belongs to the whole triangle, not to the edge, and both neighbours get it.
                const unsigned char fold = cosine > RBTriangle::planeCosine ? 0 : RBTriangle::flatFold;
                features[a.triangle] |= RBTriangle::flatEdge(a.edge) | fold;
                features[b.triangle] |= RBTriangle::flatEdge(b.edge) | fold;
            }
        }
        first = last;
    }
}

/// Marks the corners of `triangle` (its vertices `corners`) whose fans are flat: every edge at the vertex is
/// flat, and no triangle of the fan turns too far from this one. A fan that is flat but not in one plane is a
/// fold, as along a gentle crest.
void markFlatVertices(unsigned triangle, const unsigned* corners, const Buffer<Direction>& normals,
                      const Buffer<unsigned>& fanStarts, const Buffer<unsigned>& fans,
                      const Buffer<unsigned char>& isFanFlat, Buffer<unsigned char>& features) {
    for (unsigned corner = 0; corner < 3; ++corner) {
        const unsigned vertex = corners[corner];
        // The fan of a vertex is the stretch of `fans` from its own start up to the start of the
        // next vertex, which is why fanStarts has one element more than there are vertices.
        const unsigned* fan = &fans[fanStarts[vertex]];
        const unsigned* fanEnd = &fans[fanStarts[vertex + 1]];
        const auto fanWithin = [&](float cosine) {
            return std::all_of(fan, fanEnd, [&](unsigned other) {
                // Absolute, since a neighbour with the opposite winding has a reversed normal
                // although it lies in the same plane.
                return std::abs(normals[triangle].dot(normals[other])) > cosine;
            });
        };
        // The first test is per vertex, the second per triangle. In a fan that curves gradually
        // each edge can pass while triangles on opposite sides turn too far from each other, so
        // one vertex may be flat for some of its triangles and not for others.
        if (isFanFlat[vertex] && fanWithin(RBTriangle::flatCosine)) {
            features[triangle] |= RBTriangle::flatVertex(corner);
            if (!fanWithin(RBTriangle::planeCosine))
                features[triangle] |= RBTriangle::flatFold;
        }
    }
}

} // namespace

/// 0 for an unknown type.
unsigned RBTriangleMeshGeometry::Layout::getIndexSize() const {
    // getTriangleCount takes 0 to mean that there are no triangles, so indices of an unknown type
    // are never read.
    switch (indexDataType) {
    case IndexDataType::Int32:
    case IndexDataType::UInt32:
        return sizeof(std::uint32_t);
    case IndexDataType::Int16:
    case IndexDataType::UInt16:
        return sizeof(std::uint16_t);
    }
    return 0;
}

// Quantized coordinates map -32767..32767 to -1..1 before scale and offset apply. With scale 10
// and offset 5, a stored 32767 becomes 15 and -32767 becomes -5. An unknown type gives a default
// Point.
Point RBTriangleMeshGeometry::Layout::readVertex(unsigned vertex) const {
    constexpr float quantum = 1.0f / 32767;
    const void* record = recordAt(vertices, vertex, vertexStride);
    switch (vertexDataType) {
    case VertexDataType::Float:
        return readPoint<float>(record);
    case VertexDataType::Double:
        return readPoint<double>(record);
    case VertexDataType::QuantizedInt16:
        return readPoint<std::int16_t>(record).multiplyComponentWise(Vector(vertexScale)) * quantum +
               Vector(vertexOffset);
    }
    return Point();
}

/// Doubles are tested before they are narrowed to floats.
bool RBTriangleMeshGeometry::Layout::isVertexWithinLimit(unsigned vertex) const {
    // Quantized vertices have to be tested after scale and offset are applied, since the stored
    // integers alone say nothing about the position.
    if (vertexDataType != VertexDataType::Double)
        return isWithinCoordinateLimit(readVertex(vertex));
    const void* record = recordAt(vertices, vertex, vertexStride);
    return isWithinCoordinateLimit(readElement<double>(record, 0)) &&
           isWithinCoordinateLimit(readElement<double>(record, 1)) &&
           isWithinCoordinateLimit(readElement<double>(record, 2));
}

// The stride leads from the first index of one triangle to the first of the next, and the three
// corners are packed behind it. With a stride of one index, successive triangles therefore share
// two indices.
unsigned RBTriangleMeshGeometry::Layout::readIndex(unsigned triangle, unsigned corner) const {
    const void* record = recordAt(indices, triangle, indexStride);
    switch (indexDataType) {
    case IndexDataType::Int16:
        // A negative index becomes a huge one, -1 for example 4294967295, which getVertex then
        // treats as out of range.
        return static_cast<unsigned>(readElement<std::int16_t>(record, corner));
    case IndexDataType::UInt16:
        return readElement<std::uint16_t>(record, corner);
    default:
        return readElement<std::uint32_t>(record, corner);
    }
}

// The other constructors delegate to this one, so the debug object exists before they load. They
// drop the result of the load: a refused mesh is still constructed, but empty.
RBTriangleMeshGeometry::RBTriangleMeshGeometry() {
    RemoteDebug::createObject(this, DebugObjectType::TriangleMesh, className());
}

RBTriangleMeshGeometry::RBTriangleMeshGeometry(const Point* vertices, unsigned vertexCount,
                                               const int* triangles, unsigned triangleCount)
    : RBTriangleMeshGeometry() {
    loadGeometry(vertices, vertexCount, triangles, triangleCount);
}

RBTriangleMeshGeometry::RBTriangleMeshGeometry(const float* vertices, unsigned vertexCount,
                                               const int* triangles, unsigned triangleCount)
    : RBTriangleMeshGeometry() {
    loadGeometry(vertices, vertexCount, triangles, triangleCount);
}

RBTriangleMeshGeometry::RBTriangleMeshGeometry(const double* vertices, unsigned vertexCount,
                                               const int* triangles, unsigned triangleCount)
    : RBTriangleMeshGeometry() {
    loadGeometry(vertices, vertexCount, triangles, triangleCount);
}

bool RBTriangleMeshGeometry::loadGeometry(const Point* vertices, unsigned vertexCount, const int* triangles,
                                          unsigned triangleCount) {
    return load(vertices, vertexCount, triangles, triangleCount);
}

bool RBTriangleMeshGeometry::loadGeometry(const float* vertices, unsigned vertexCount, const int* triangles,
                                          unsigned triangleCount) {
    return load(vertices, vertexCount, triangles, triangleCount);
}

bool RBTriangleMeshGeometry::loadGeometry(const double* vertices, unsigned vertexCount, const int* triangles,
                                          unsigned triangleCount) {
    return load(vertices, vertexCount, triangles, triangleCount);
}

// Copies the host's arrays. Counts, pointers and vertices are tested before the present mesh is
// released, the indices only once they are copied, because hasValidIndices reads m_indices. A
// failure at either stage goes through refuse, which also discards a mesh loaded earlier.
template <typename Source>
bool RBTriangleMeshGeometry::load(const Source* vertices, unsigned vertexCount, const int* triangles,
                                  unsigned triangleCount) {
    if (vertexCount > maxVertexCount || triangleCount > maxTriangleCount)
        return refuse(tooLarge);
    // A null array is accepted when its count is 0, so loading an empty mesh succeeds.
    if ((!vertices && vertexCount != 0) || (!triangles && triangleCount != 0))
        return refuse(arrayMissing);
    for (unsigned i = 0; i < vertexCount; ++i) {
        if (!isVertexWithinLimit(vertices, i))
            return refuse(vertexBeyondLimit);
    }

    // A material table that was set ahead of the first load stays.
    if (m_indicesSize != 0 || !m_ownsData)
        deallocateData();
    allocateData(vertexCount, 3 * triangleCount);
    // Both copies run to the counts that allocateData took from the buffers, not to those asked
    // for, so they cannot write past a buffer that came out smaller.
    std::copy_n(triangles, m_indicesSize, m_indices.begin());
    for (unsigned i = 0; i < m_vertexCount; ++i)
        m_vertices[i] = pointAt(vertices, i);
    // Catches negative indices too, as they turned into large unsigned numbers when copied.
    if (!hasValidIndices())
        return refuse("a vertex index is out of range");

    precalcFeatures();
    return true;
}

// Refers to the host's arrays instead of copying them, so they must outlive their use here.
// Vertices are tested against the coordinate limit but indices are not tested against the vertex
// count; getVertex gives a default Point for one out of range.
bool RBTriangleMeshGeometry::loadExternalGeometry(void* vertices, unsigned vertexCount, unsigned vertexStride,
                                                  void* indices, unsigned indicesSize, unsigned indexStride,
                                                  VertexDataType vertexDataType, IndexDataType indexDataType,
                                                  float* vertexOffset, float* vertexScale, void* extraData,
                                                  ExtraDataType extraDataType) {
    const bool isQuantized = vertexDataType == VertexDataType::QuantizedInt16;
    if (!vertices || !indices || (isQuantized && (!vertexOffset || !vertexScale)))
        return refuse(arrayMissing);

    // Must come before the assignments below, because it sets m_ownsData to true and clears the
    // counts and the layout.
    deallocateData();
    m_ownsData = false;
    m_vertexCount = vertexCount;
    m_indicesSize = indicesSize;
    m_layout = {vertices,    vertexStride, vertexDataType, vertexOffset,
                vertexScale, indices,      indexStride,    indexDataType};
    // Tested only now because getTriangleCount works from the layout and the index count just
    // stored. Refusing unloads the mesh, which drops the host's pointers again.
    if (vertexCount > maxVertexCount || getTriangleCount() > maxTriangleCount)
        return refuse(tooLarge);
    for (unsigned i = 0; i < vertexCount; ++i) {
        if (!m_layout.isVertexWithinLimit(i))
            return refuse(vertexBeyondLimit);
    }

    setExtraDataArray(extraData, extraDataType);
    precalcFeatures();
    return true;
}

// Exchanges only the pointers. The counts, strides and data types stay in force, so the new arrays
// must match them, and the boxes, tree and flat features are not derived again here.
void RBTriangleMeshGeometry::setExternalGeometry(void* vertices, void* indices) {
    if (!vertices || !indices) {
        refuse(arrayMissing);
        return;
    }
    m_ownsData = false;
    m_vertices = {};
    m_indices = {};
    m_layout.vertices = vertices;
    m_layout.indices = indices;
}

// The counts are read back from the buffers, so they describe what is really held even if an
// allocation gives less than was asked for.
void RBTriangleMeshGeometry::allocateData(unsigned vertexCount, unsigned indicesSize) {
    m_vertices = Buffer<Point>(vertexCount, "RBTriangleMeshGeometry/Vertices");
    m_indices = Buffer<std::uint32_t>(indicesSize, "RBTriangleMeshGeometry/Indices");
    m_vertexCount = m_vertices.getCount();
    m_indicesSize = m_indices.getCount();
}

// Returns to an empty mesh that owns its data, and drops the material table and list too. It
// leaves the boxes alone; unload has precalcFeatures reset those.
void RBTriangleMeshGeometry::deallocateData() {
    m_ownsData = true;
    allocateData(0, 0);
    m_layout = {};
    m_materialTable.clear();
    m_triangleMaterials = {};
    m_flatFeatures = {};
    m_tree = {};
    m_loneTriangle.reset();
    m_boundingRadius = 0;
}

void RBTriangleMeshGeometry::unload() {
    deallocateData();
    precalcFeatures();
}

// The result is false in every case, so that a loader can report, empty the mesh and return in one
// statement.
bool RBTriangleMeshGeometry::refuse(const char* reason) {
    Debug::error("RBTriangleMeshGeometry: cannot load the mesh: ", reason);
    unload();
    return false;
}

// True for a mesh without indices of its own, which lets readArrays apply it to a borrowed mesh as
// well.
bool RBTriangleMeshGeometry::hasValidIndices() const {
    return std::all_of(m_indices.begin(), m_indices.end(),
                       [&](unsigned index) { return index < m_vertexCount; });
}

// Leaves the host's arrays untouched. Everything derived is found again, because isTriangleValid
// compares edges with a fixed length: shrinking a mesh can make some of its triangles degenerate,
// and enlarging it can make them valid.
void RBTriangleMeshGeometry::scaleVertices(float factor) {
    if (!m_ownsData)
        return;
    for (Point& vertex : m_vertices)
        vertex = vertex * factor;
    precalcFeatures();
}

// Gathers the vertices into one packed array first, since findOBB needs Points in a row and the
// host's may be strided, double or quantized. The radius is measured from the origin, not from the
// middle of the mesh: a farthest vertex at (3, 4, 0) gives 5. An empty mesh gets default boxes.
void RBTriangleMeshGeometry::precalcFeatures() {
    Buffer<Point> points(m_vertexCount, "Point");
    PointBounds bounds;
    m_boundingRadius = 0;
    for (unsigned i = 0; i < points.getCount(); ++i) {
        points[i] = getVertex(i);
        bounds.include(points[i]);
        m_boundingRadius = std::max(m_boundingRadius, points[i].getMagnitude());
    }
    m_obb = points.isEmpty() ? OBB() : OBB::findOBB(points.getData(), points.getCount());
    buildTree();
    findFlatFeatures();
    setExtent(points.isEmpty() ? AABB() : bounds.getAABB());
}

/// Neighbours are the triangles that share vertices, by position: a mesh whose vertices are split at every
/// face, as levels are often exported, has the same neighbours as one that shares them. Degenerate triangles
/// have none.
void RBTriangleMeshGeometry::findFlatFeatures() {
    // The corners of edges 0, 1 and 2 in the order of the triangle's winding.
    constexpr unsigned edgeFrom[] = {0, 2, 1};
    // Edge 0 runs from corner 0 to 1, edge 1 from 2 to 0 and edge 2 from 1 to 2. The masks in
    // edgesAtCorner below depend on this numbering.
    constexpr unsigned edgeTo[] = {1, 0, 2};

    const unsigned triangleCount = getTriangleCount();
    Buffer<unsigned char> features(triangleCount, "RBTriangleMeshGeometry/FlatFeatures");
    Buffer<Direction> normals(triangleCount, neighboursScratchType);
    Buffer<unsigned> corners(3 * triangleCount, neighboursScratchType);
    Buffer<EdgeEnd> ends(3 * triangleCount, neighboursScratchType);
    Buffer<unsigned> fanStarts(m_vertexCount + 1, neighboursScratchType);
    Buffer<unsigned> fans(3 * triangleCount, neighboursScratchType);
    Buffer<unsigned char> isFanFlat(m_vertexCount, neighboursScratchType);
    Buffer<unsigned> shared(m_vertexCount, neighboursScratchType);
    // Cleared before the checks, so that each early return leaves the mesh without flat features
    // rather than with those of its former shape.
    m_flatFeatures = {};
    if (triangleCount == 0 || features.getCount() != triangleCount || normals.getCount() != triangleCount ||
        corners.getCount() != 3 * triangleCount || ends.getCount() != 3 * triangleCount ||
        fanStarts.getCount() != m_vertexCount + 1 || fans.getCount() != 3 * triangleCount ||
        isFanFlat.getCount() != m_vertexCount || shared.getCount() != m_vertexCount)
        return;

    if (!findSharedVertices(shared))
        return;
    // A host's index out of range stands for the origin, which is no vertex that a neighbour could share.
    const auto hasNeighbours = [&](unsigned triangle) {
        const unsigned* corner = &corners[3 * triangle];
        return std::all_of(corner, corner + 3, [&](unsigned vertex) { return vertex < m_vertexCount; }) &&
               isTriangleValid(triangle);
    };
    unsigned endCount = 0;
    for (unsigned triangle = 0; triangle < triangleCount; ++triangle) {
        unsigned* corner = &corners[3 * triangle];
        getIndices(triangle, corner[0], corner[1], corner[2]);
        // An index out of range has no element in `shared`. It is kept as it is, for hasNeighbours
        // to recognise.
        for (unsigned i = 0; i < 3; ++i)
            corner[i] = corner[i] < m_vertexCount ? shared[corner[i]] : corner[i];
        // The corners must be filled in by now, because hasNeighbours reads them. It also keeps
        // degenerate triangles, which have no dependable normal, from reaching getNormal.
        if (!hasNeighbours(triangle))
            continue;
        normals[triangle] = getCheckedTriangle(triangle).getNormal();
        for (unsigned edge = 0; edge < 3; ++edge) {
            const unsigned from = corner[edgeFrom[edge]];
            const unsigned to = corner[edgeTo[edge]];
            ends[endCount++] = {std::min(from, to), std::max(from, to), triangle, edge, from < to};
        }
    }

    // Only the first endCount elements are filled, as skipped triangles add none. The edge bits
    // set here are what the next loop reads.
    markFlatEdges(std::span(ends.begin(), endCount), normals, features);

    // A vertex is flat where every edge at it is, so that the triangles close around it, and where
    // none of them turns too far from the triangle at hand.
    std::fill(isFanFlat.begin(), isFanFlat.end(), static_cast<unsigned char>(1));
    for (unsigned triangle = 0; triangle < triangleCount; ++triangle) {
        if (!hasNeighbours(triangle))
            continue;
        for (unsigned corner = 0; corner < 3; ++corner) {
            const unsigned vertex = corners[3 * triangle + corner];
            // Counted one place further on, so that the running sum turns sizes into starts. Fans
            // of 2, 3 and 1 triangles are stored as 0, 2, 3, 1 and become 0, 2, 5, 6: the fan of
            // vertex 1 takes places 2 to 4.
            ++fanStarts[vertex + 1];
            const unsigned char edgesAtCorner =
                corner == 0   ? RBTriangle::flatEdge(0) | RBTriangle::flatEdge(1)
                : corner == 1 ? RBTriangle::flatEdge(0) | RBTriangle::flatEdge(2)
                              : RBTriangle::flatEdge(1) | RBTriangle::flatEdge(2);
            // One edge that is not flat spoils the vertex for all triangles around it.
            if ((features[triangle] & edgesAtCorner) != edgesAtCorner)
                isFanFlat[vertex] = 0;
        }
    }
    std::partial_sum(fanStarts.begin(), fanStarts.end(), fanStarts.begin());
    // A second copy serves as the writing positions, which move on as the fans fill up. fanStarts
    // itself must stay intact for markFlatVertices.
    Buffer<unsigned> fanEnds(fanStarts);
    if (fanEnds.getCount() != fanStarts.getCount())
        return;
    for (unsigned triangle = 0; triangle < triangleCount; ++triangle) {
        if (hasNeighbours(triangle)) {
            for (unsigned corner = 0; corner < 3; ++corner)
                fans[fanEnds[corners[3 * triangle + corner]]++] = triangle;
        }
    }
    // A separate pass, because markFlatVertices needs the complete fan of each corner.
    for (unsigned triangle = 0; triangle < triangleCount; ++triangle) {
        if (hasNeighbours(triangle))
            markFlatVertices(triangle, &corners[3 * triangle], normals, fanStarts, fans, isFanFlat, features);
    }
    m_flatFeatures = std::move(features);
}

/// For each vertex, the first vertex at the same position. False without memory for the search.
bool RBTriangleMeshGeometry::findSharedVertices(Buffer<unsigned>& shared) const {
    // Positions are compared as integers, which keep a strict order for every bit pattern; floats
    // would not if one were NaN. There is no tolerance, so vertices that are merely close stay
    // separate.
    struct Place {
        std::array<std::uint32_t, 3> bits;
        unsigned vertex;
    };
    Buffer<Place> places(shared.getCount(), neighboursScratchType);
    if (places.getCount() != shared.getCount())
        return false;
    for (unsigned vertex = 0; vertex < places.getCount(); ++vertex)
        places[vertex] = {bitsOf(getVertex(vertex)), vertex};
    // The vertex number breaks ties, so each group of equal positions starts with its lowest
    // vertex.
    std::sort(places.begin(), places.end(), [](const Place& a, const Place& b) {
        return std::tie(a.bits, a.vertex) < std::tie(b.bits, b.vertex);
    });
    for (unsigned position = 0; position < places.getCount(); ++position) {
        const bool isFirst = position == 0 || places[position].bits != places[position - 1].bits;
        // Each vertex takes over the answer of the one before it in its group. If vertices 4, 7
        // and 9 coincide, 4 gets itself, 7 gets shared[4] and 9 gets shared[7], so all three hold
        // 4.
        shared[places[position].vertex] =
            isFirst ? places[position].vertex : shared[places[position - 1].vertex];
    }
    return true;
}

// The AABBTree is only an intermediate step from which m_tree is built, and is freed on return. If
// either step fails, m_tree is left empty.
void RBTriangleMeshGeometry::buildTree() {
    const std::unique_ptr<AABBTree> tree(VEK_NEW AABBTree);
    if (!tree->Build(this) || !m_tree.Build(tree.get()))
        m_tree = {};
    findLoneTriangle();
}

// Needs m_tree in its final state. Only when the tree has no nodes does it pick the first valid
// triangle; if all are degenerate, none is set.
void RBTriangleMeshGeometry::findLoneTriangle() {
    m_loneTriangle.reset();
    if (m_tree.getNodeCount() != 0)
        return;
    for (unsigned triangle = 0; triangle < getTriangleCount() && !m_loneTriangle; ++triangle) {
        if (isTriangleValid(triangle))
            m_loneTriangle = triangle;
    }
}

// A strip counts one triangle per index, including the last two, which lack indices; getIndices
// covers those. A list drops an incomplete rest, so 7 indices make 2 triangles.
unsigned RBTriangleMeshGeometry::getTriangleCount() const {
    if (m_layout.getIndexSize() == 0)
        return 0;
    return m_layout.isStrip() ? m_indicesSize : m_indicesSize / 3;
}

Point RBTriangleMeshGeometry::getVertex(unsigned vertex) const {
    if (vertex >= m_vertexCount)
        return Point();
    return m_ownsData ? m_vertices[vertex] : m_layout.readVertex(vertex);
}

// A triangle that does not exist gets 0 for all three corners, which makes it degenerate. In a
// strip of 6 indices, triangle 3 is the last real one, as 3 + 3 <= 6, while 4 and 5 come out as 0,
// 0, 0 and fail isTriangleValid.
void RBTriangleMeshGeometry::getIndices(unsigned triangle, unsigned& a, unsigned& b, unsigned& c) const {
    const bool exists = triangle < getTriangleCount() && triangle + 3 <= m_indicesSize;
    const auto indexOf = [&](unsigned corner) -> unsigned {
        if (!exists)
            return 0;
        return m_ownsData ? m_indices[3 * triangle + corner] : m_layout.readIndex(triangle, corner);
    };
    a = indexOf(0);
    b = indexOf(1);
    c = indexOf(2);
}

Triangle RBTriangleMeshGeometry::getCheckedTriangle(unsigned triangle) const {
    unsigned a = 0, b = 0, c = 0;
    getIndices(triangle, a, b, c);
    return Triangle(getVertex(a), getVertex(b), getVertex(c));
}

// Gives 0 both without an array and for a triangle out of range, so a caller cannot tell these
// from a stored 0.
int RBTriangleMeshGeometry::getExtraGeometryData(unsigned triangle) const {
    if (!m_extraData.words || triangle >= getTriangleCount())
        return 0;
    if (m_extraData.type == ExtraDataType::Int32)
        return readElement<std::int32_t>(m_extraData.words, triangle);
    return readElement<std::int16_t>(m_extraData.words, triangle);
}

// Takes one byte per triangle, a position in m_materialTable, and null removes the list. The
// length comes from getTriangleCount, so the mesh must be loaded first; loading another one drops
// the list.
void RBTriangleMeshGeometry::setTriangleMaterialList(const unsigned char* positions) {
    Buffer<unsigned char> copy(positions ? getTriangleCount() : 0, materialsAllocationType);
    std::copy_n(positions, copy.getCount(), copy.begin());
    m_triangleMaterials = std::move(copy);
}

// Null if there is no list, or if the triangle or its position is out of range. The table is
// consulted at each call, so a later change to it takes effect.
RBMaterial* RBTriangleMeshGeometry::getTriangleMaterial(unsigned triangle) const {
    if (triangle >= m_triangleMaterials.getCount())
        return nullptr;
    const unsigned position = m_triangleMaterials[triangle];
    return position < m_materialTable.getCount() ? m_materialTable[position] : nullptr;
}

// Leaves `box` unchanged when there are no triangles.
void RBTriangleMeshGeometry::getAABB(unsigned* triangles, unsigned count, AABB& box) const {
    constexpr float enlargement = 1.01f;
    if (!triangles || count == 0)
        return;

    PointBounds bounds;
    for (unsigned i = 0; i < count; ++i) {
        const Triangle triangle = getTriangle(triangles[i]);
        for (unsigned corner = 0; corner < 3; ++corner)
            bounds.include(triangle.getVertex(corner));
    }
    box = bounds.getAABB();
    box.scale(enlargement);
}

// The centroid's coordinate on the axis: corners at 0, 3 and 6 give 3. The overload below averages
// this over a set of triangles, which must not be empty because it divides by their count.
float RBTriangleMeshGeometry::getSplitValue(unsigned triangle, unsigned axis) const {
    const Triangle corners = getTriangle(triangle);
    return (corners.getVertex(0)[axis] + corners.getVertex(1)[axis] + corners.getVertex(2)[axis]) / 3;
}

float RBTriangleMeshGeometry::getSplitValue(unsigned* triangles, unsigned count, const AABB&,
                                            unsigned axis) const {
    float sum = 0;
    for (unsigned i = 0; i < count; ++i)
        sum += getSplitValue(triangles[i], axis);
    return sum / static_cast<float>(count);
}

bool RBTriangleMeshGeometry::isTriangleValid(unsigned triangle) const {
    const Triangle corners = getTriangle(triangle);
    return RBTriangle::isValid(corners.getVertex(0), corners.getVertex(1), corners.getVertex(2));
}

// The order of these writes is the format; the reader below has to follow it step by step.
void RBTriangleMeshGeometry::serialize(SerializeOutputAdapter* out) {
    RBCustomTriangleMeshGeometry::serialize(out);
    writeArrays(out);
    out->writeReal(m_boundingRadius);
    out->writeOBB(m_obb);
    m_tree.write(out);
    writeMaterials(out);
}

void RBTriangleMeshGeometry::serialize(SerializeInputAdapter* in) {
    RBCustomTriangleMeshGeometry::serialize(in);
    deallocateData();
    readArrays(in);
    m_boundingRadius = in->readReal();
    in->readOBB(m_obb);

    // A file knows neither where the host's arrays are nor their layout. Such a record is only consumed.
    const bool hasArrays = m_ownsData || in->isCloningAdapter();
    // Without the layout a strip cannot be told from a list, so its number of triangles is unknown
    // and the maximum is passed.
    m_tree.read(in, hasArrays ? getTriangleCount() : maxTriangleCount);
    readMaterials(in);
    // Comes after all parts are read, so that even a record that is dropped leaves the stream at
    // its end.
    if (in->hasFailed() || !hasArrays) {
        unload();
        return;
    }
    findLoneTriangle();
    findFlatFeatures();
    setExtent(getAABB());
}

// A borrowed mesh has empty buffers, so both loops write nothing for it and only its counts are
// stored.
void RBTriangleMeshGeometry::writeArrays(SerializeOutputAdapter* out) const {
    out->writeBool(m_ownsData);
    out->writeUInt32(m_vertexCount);
    out->writeUInt32(m_indicesSize);
    for (const Point& vertex : m_vertices)
        out->writePoint(vertex);
    for (const std::uint32_t index : m_indices)
        out->writeUInt32(index);

    // The layout is copied byte by byte with its pointers, which is meaningful only within the
    // same process. A clone of a borrowed mesh thus refers to the same host arrays.
    if (out->isCloningAdapter()) {
        out->writeData(&m_layout, sizeof(m_layout));
        out->writeData(&m_extraData, sizeof(m_extraData));
    } else if (!m_ownsData) {
        // The words for the two arrays' addresses, which would mean nothing to a reader.
        out->writeUInt32(0);
        out->writeUInt32(0);
    }
}

void RBTriangleMeshGeometry::readArrays(SerializeInputAdapter* in) {
    constexpr unsigned vertexSize = 3 * sizeof(float);
    constexpr unsigned indexSize = sizeof(std::uint32_t);

    m_ownsData = in->readBool();
    const unsigned vertexCount = in->readUInt32();
    const unsigned indicesSize = in->readUInt32();
    // Tested before the counts are used to compute sizes or allocate memory.
    if (!in->expect(vertexCount <= maxVertexCount && indicesSize / 3 <= maxTriangleCount))
        return;

    if (!m_ownsData) {
        m_vertexCount = vertexCount;
        m_indicesSize = indicesSize;
    } else if (in->expectRoomFor(vertexCount * vertexSize + indicesSize * indexSize, 1)) {
        allocateData(vertexCount, indicesSize);
    }
    for (Point& vertex : m_vertices)
        in->readPoint(vertex);
    for (std::uint32_t& index : m_indices)
        index = in->readUInt32();
    // The result is not used here: serialize asks hasFailed at the end and unloads the mesh. A
    // borrowed mesh passes, its buffers being empty.
    in->expect(hasValidIndices() &&
               std::all_of(m_vertices.begin(), m_vertices.end(),
                           [](const Point& vertex) { return isWithinCoordinateLimit(vertex); }));

    if (in->isCloningAdapter()) {
        in->readData(&m_layout, sizeof(m_layout));
        in->readData(&m_extraData, sizeof(m_extraData));
    } else if (!m_ownsData) {
        in->readUInt32();
        in->readUInt32();
    }
}

void RBTriangleMeshGeometry::writeMaterials(SerializeOutputAdapter* out) const {
    out->writeUInt32(m_materialTable.getCount());
    for (RBMaterial* material : m_materialTable)
        out->writeReference(material);

    // The reader of a file cannot tell a strip from a list, and expects a list's number of triangles.
    out->writeBool(hasTriangleMaterials());
    // For a strip of 12 indices a clone gets all 12 positions, but a file only the first 4.
    if (hasTriangleMaterials())
        out->writeData(m_triangleMaterials.getData(),
                       out->isCloningAdapter() ? getTriangleCount() : m_indicesSize / 3);
}

// Relies on readArrays having run, since the length of the material list follows from the index
// count and layout. The loop stops at the first failure instead of filling up the table.
void RBTriangleMeshGeometry::readMaterials(SerializeInputAdapter* in) {
    const unsigned tableSize = in->readCount(SerializeInputAdapter::minimumReferenceSize);
    for (unsigned i = 0; i < tableSize && !in->hasFailed(); ++i)
        m_materialTable.append(in->readReferenceTo<RBMaterial>());

    if (in->readBool() && in->expectRoomFor(getTriangleCount(), 1)) {
        m_triangleMaterials = Buffer<unsigned char>(getTriangleCount(), materialsAllocationType);
        if (hasTriangleMaterials())
            in->readData(m_triangleMaterials.getData(), m_triangleMaterials.getCount());
    }
}

} // namespace vek
