#pragma once

#include "rigidbody/vek_rbgeometry.h"
#include "vek_array.h"
#include "vek_frame.h"
#include "vek_obb.h"
#include "vek_plane.h"
#include "vek_set.h"

#include <compare>
#include <cstdint>
#include <memory>
#include <span>

namespace vek {

/// A convex polyhedron, with the full adjacency of its vertices, edges and faces.
///
/// It is loaded from vertices and a polygon list. The list gives each face's vertex indices,
/// counter-clockwise as seen from outside and followed by -1; the first three of a face must not lie on one
/// line. Loading replaces all records, so pointers to them do not outlast it. An empty polyhedron is never
/// hit.
class VEK_API RBConvexPolyhedronGeometry : public RBGeometry {
    VEK_ITEM(RBConvexPolyhedronGeometry, RBGeometry, 2013)

public:
    struct Edge;
    struct Face;

    /// The records of one kind lie in one array, so sets of them are in the order of their indices.
    struct Vertex {
        VEK_ALLOCATED(RBConvexVertex)

    public:
        Point getPoint(const Frame& frame) const { return frame.transformToParent(point); }

        Point point;
        Set<Edge*> edges;
        Set<Face*> faces;
    };

    /// Runs from `vertex1` to `vertex2`: with the winding of `face1`, and against that of `face2`.
    struct Edge {
        VEK_ALLOCATED(RBConvexEdge)

    public:
        float getLength() const { return length; }
        Vector getDirection(const Frame& frame) const { return frame.transformToParent(Vector(direction)); }

        bool endsAt(const Vertex* vertex) const { return vertex1 == vertex || vertex2 == vertex; }
        Vertex* getOtherEnd(const Vertex* end) const { return vertex1 == end ? vertex2 : vertex1; }

        /// Whether the edges join the same vertices, in either order.
        bool operator==(const Edge& other) const {
            return endsAt(other.vertex1) && getOtherEnd(other.vertex1) == other.vertex2;
        }

        Direction direction;
        float length = 0;
        Vertex* vertex1 = nullptr;
        Vertex* vertex2 = nullptr;
        Face* face1 = nullptr;
        Face* face2 = nullptr;
    };

    struct Face {
        VEK_ALLOCATED(RBConvexFace)

    public:
        /// Faces outwards.
        Plane plane;
        /// Counter-clockwise, as seen from outside.
        Array<Vertex*> vertices;
        Set<Edge*> edges;
    };

    /// An answer of the support mapping, and the hint for the next call.
    struct Support {
        VEK_ALLOCATED(RBConvexSupport)

    public:
        Support() = default;
        Support(Vertex* supportVertex) : vertex(supportVertex) {}

        /// The origin when there is no vertex. A hint that was kept for a while needs `checkHint` first.
        operator Point() const { return vertex ? vertex->point : Point(); }

        std::strong_ordering operator<=>(const Support&) const = default;

        Vertex* vertex = nullptr;
    };

    /// Follows the indices of each face in a polygon list.
    static constexpr int endOfPolygon = -1;

    RBConvexPolyhedronGeometry();

    /// These load the geometry as `loadGeometry` does.
    /// @{
    RBConvexPolyhedronGeometry(const Point* points, unsigned pointCount, const int* polygons,
                               unsigned indexCount);
    RBConvexPolyhedronGeometry(const float* coordinates, unsigned coordinateCount, const int* polygons,
                               unsigned indexCount);
    RBConvexPolyhedronGeometry(const double* coordinates, unsigned coordinateCount, const int* polygons,
                               unsigned indexCount);
    /// @}

    /// `clone` makes copies, which are exact. A snapshot keeps every value but the edge directions, which
    /// are made unit again when they are read, unless its adapters are declared in process.
    RBConvexPolyhedronGeometry(const RBConvexPolyhedronGeometry&) = delete;
    RBConvexPolyhedronGeometry& operator=(const RBConvexPolyhedronGeometry&) = delete;

    /// Coordinates come as x, y and z for each vertex. Unless the polygons form one closed surface that uses
    /// every vertex, the first three corners of each face span a finite plane, and the vertices do not all
    /// lie in one plane, these report an error, leave the polyhedron empty and return false. Convexity is
    /// trusted.
    /// @{
    bool loadGeometry(const Point* points, unsigned pointCount, const int* polygons, unsigned indexCount);
    bool loadGeometry(const float* coordinates, unsigned coordinateCount, const int* polygons,
                      unsigned indexCount);
    bool loadGeometry(const double* coordinates, unsigned coordinateCount, const int* polygons,
                      unsigned indexCount);
    /// @}

    /// Loads the `ConvexHull` of the points, and fails in the same way when they have none.
    bool loadGeometry(const Point* points, unsigned pointCount, float tolerance);

    bool isEmpty() const { return m_faces.count == 0; }
    unsigned getVertexCount() const { return m_vertices.count; }
    unsigned getEdgeCount() const { return m_edges.count; }
    unsigned getFaceCount() const { return m_faces.count; }

    /// The index is not checked, but record 0 of an empty polyhedron is null.
    /// @{
    Vertex* getVertex(unsigned index) const { return m_vertices.begin() + index; }
    Edge* getEdge(unsigned index) const { return m_edges.begin() + index; }
    Face* getFace(unsigned index) const { return m_faces.begin() + index; }
    /// @}

    std::span<const Vertex> getVertices() const { return {m_vertices.begin(), m_vertices.count}; }
    std::span<const Edge> getEdges() const { return {m_edges.begin(), m_edges.count}; }
    std::span<const Face> getFaces() const { return {m_faces.begin(), m_faces.count}; }

    /// The index of whatever is not a record of this polyhedron.
    static constexpr unsigned noIndex = 0xFFFFFFFF;

    unsigned getVertexIndex(const Vertex* vertex) const { return m_vertices.indexOf(vertex); }
    unsigned getEdgeIndex(const Edge* edge) const { return m_edges.indexOf(edge); }
    unsigned getFaceIndex(const Face* face) const { return m_faces.indexOf(face); }

    /// A box fitted to the vertices, in the geometry's frame.
    const OBB& getOBB() const { return m_obb; }

    /// How far the farthest vertex is from the origin.
    float getBoundingRadius() const { return m_boundingRadius; }

    /// The box, in the parent space of `frame`, around the oriented box placed there.
    AABB getBoundsAt(const Frame& frame) const { return frame.transformToParent(m_obb).getAABB(); }

    /// The edge that joins the vertices, or null.
    static Edge* findEdge(const Vertex* a, const Vertex* b);

    /// The face that the edges share, or null.
    static Face* findFace(const Edge* a, const Edge* b);

    /// The face that has a diagonal from `a` to `b`, or null.
    static Face* findFace(const Vertex* a, const Vertex* b);

    /// The face that contains the three vertices, or null.
    static Face* findFace(const Vertex* a, const Vertex* b, const Vertex* c);

    /// The first of the face planes that the point is farthest above, or least deep below. Requires a face.
    const Plane& findHighestPlane(const Point& point) const;

    /// The hint if it names a current vertex; vertex 0 if it is null, foreign or left from an earlier load.
    Support checkHint(const Support& hint) const {
        return getVertexIndex(hint.vertex) == noIndex ? Support(getVertex(0)) : hint;
    }

    /// The farthest vertex along `direction`, found by climbing the edges from the hint. The climb stops at
    /// the first vertex that has no better neighbour, so the hint decides ties.
    Support support(const Vector& direction, const Support& hint) const;

    /// `support` from a hint that `checkHint` or `support` has given, which it does not check again.
    Support climb(const Vector& direction, const Support& checkedHint) const;

    /// The first hit counts from 0 to 1 inclusive, all hits only strictly between. A segment that starts
    /// inside, or on the surface, hits where it leaves.
    /// @{
    bool getLineIntersection(const Point& from, const Point& to, float* t, Direction* normal, int* feature,
                             int* data1, int* data2) const override;
    bool getLineIntersections(const Point& from, const Point& to, Array<float>* t, Array<Direction>* normals,
                              int* feature, Array<int>* data1, Array<int>* data2) const override;
    /// @}

    /// A point on the surface is inside. The first of equally near faces wins. An empty polyhedron answers
    /// with the origin.
    Point getClosestPoint(const Point& point, bool* inside, Direction* normal, int* feature, int* data1,
                          int* data2, ElementInteraction* interaction) const override;

    /// A record that is not of a closed surface, has a face without a finite plane, or lies in one plane,
    /// fails.
    /// @{
    void serialize(SerializeOutputAdapter* out) override;
    void serialize(SerializeInputAdapter* in) override;
    /// @}

protected:
    /// Takes only the points of the records.
    bool loadGeometry(const Vertex* vertices, int vertexCount, const int* polygons, unsigned indexCount);

    /// Builds everything else, once the vertices have their points. Fails as `loadGeometry` does.
    bool precalcFeatures(const int* polygons, unsigned indexCount);

    /// Whether every face must have area and a finite plane, and the whole a volume; a class whose queries do
    /// without the planes may answer false.
    virtual bool needsFacePlanes() const { return true; }

    /// Leaves the polyhedron empty.
    void deallocateData();

private:
    friend class RBUtil;

    /// An array that never moves, since other records point into it.
    template <typename Record>
    struct Records {
        void allocate(unsigned newCount) {
            data.reset(newCount > 0 ? VEK_NEW Record[newCount] : nullptr);
            count = newCount;
        }

        Record* begin() const { return data.get(); }
        Record* end() const { return begin() + count; }

        unsigned indexOf(const Record* record) const {
            const auto offset =
                reinterpret_cast<std::uintptr_t>(record) - reinterpret_cast<std::uintptr_t>(begin());
            const auto index = offset / sizeof(Record);
            return index < count && offset % sizeof(Record) == 0 ? static_cast<unsigned>(index) : noIndex;
        }

        std::unique_ptr<Record[]> data;
        unsigned count = 0;
    };

    /// The vertices that one vertex's edges lead to, in the order of the edges, laid out so that `support`
    /// can measure four at once. A climb mostly moves on within the first four, so a vertex with more takes
    /// further records rather than wider ones. Unused lanes hold the vertex itself.
    struct Neighbours {
        VEK_ALLOCATED(RBConvexNeighbours)

    public:
        static constexpr unsigned laneCount = 4;

        float x[laneCount];
        float y[laneCount];
        float z[laneCount];
        unsigned vertices[laneCount];
        unsigned next; ///< The record that takes over if there are more edges than lanes; 0 for none.
    };

    /// Scales the vertices about the origin, and with them all that is measured from them.
    void scale(float factor);

    template <typename PointAt>
    bool load(unsigned vertexCount, PointAt pointAt, const int* polygons, unsigned indexCount);
    template <typename Real>
    bool loadCoordinates(const Real* coordinates, unsigned coordinateCount, const int* polygons,
                         unsigned indexCount);
    bool reject(const char* reason);

    bool buildFaces(std::span<const int> polygons);
    bool buildEdges();
    void placeFaces();
    bool hasSoundPlanes() const;
    bool hasVolume() const;
    void measure();
    void gatherNeighbours();
    bool isClosed() const;
    void publishTriangles() const;

    bool readRecords(SerializeInputAdapter* in);

    Records<Face> m_faces;
    Records<Edge> m_edges;
    Records<Vertex> m_vertices;
    Records<Neighbours> m_neighbours; ///< Those of vertex i begin in record i.
    OBB m_obb;
    float m_boundingRadius = 0;
};

} // namespace vek
