/*
 * Builds a closed convex polyhedron from points and lists of corner indices that each end in -1,
 * and derives its links, planes, edge lengths, bounds and packed neighbour records. Loaders whose
 * input passes their own first checks end in load, which copies the points, clears the old state
 * and lets precalcFeatures check the surface stage by stage. A failed stage goes through reject,
 * which leaves the geometry empty. Vertices, edges and faces point at one another, so their arrays
 * get their final size before links are made. Scaling keeps the links and repeats measure alone.
 */
#include "rigidbody/vek_rbconvexpolyhedrongeometry.h"

#include "rigidbody/vek_convexhull.h"
#include "vek_debug.h"
#include "vek_debuggertriangles.h"
#include "vek_remotedebug.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace vek {

namespace {

using Vertex = RBConvexPolyhedronGeometry::Vertex;
using Edge = RBConvexPolyhedronGeometry::Edge;
using Face = RBConvexPolyhedronGeometry::Face;

template <typename Record, typename Predicate>
Record* findFirst(const Set<Record*>& records, Predicate predicate) {
    const auto found = std::find_if(records.begin(), records.end(), predicate);
    return found == records.end() ? nullptr : *found;
}

/// A float point is rounded by a share of its distance from the origin. No thicker than this share of the
/// vertices' reach (their box's diagonal and its centre's distance from the origin), across every one of its
/// faces, a polyhedron lies in one plane but for that rounding, as the hull builder also takes it.
constexpr double relativeRounding = 8 * static_cast<double>(epsilon);

bool hasVertex(const Face* face, const Vertex* vertex) {
    return std::find(face->vertices.begin(), face->vertices.end(), vertex) != face->vertices.end();
}

} // namespace

RBConvexPolyhedronGeometry::RBConvexPolyhedronGeometry() {
    RemoteDebug::createObject(this, DebugObjectType::ConvexPolyhedron, className());
}

RBConvexPolyhedronGeometry::RBConvexPolyhedronGeometry(const Point* points, unsigned pointCount,
                                                       const int* polygons, unsigned indexCount)
    : RBConvexPolyhedronGeometry() {
    loadGeometry(points, pointCount, polygons, indexCount);
}

RBConvexPolyhedronGeometry::RBConvexPolyhedronGeometry(const float* coordinates, unsigned coordinateCount,
                                                       const int* polygons, unsigned indexCount)
    : RBConvexPolyhedronGeometry() {
    loadGeometry(coordinates, coordinateCount, polygons, indexCount);
}

RBConvexPolyhedronGeometry::RBConvexPolyhedronGeometry(const double* coordinates, unsigned coordinateCount,
                                                       const int* polygons, unsigned indexCount)
    : RBConvexPolyhedronGeometry() {
    loadGeometry(coordinates, coordinateCount, polygons, indexCount);
}

template <typename PointAt>
bool RBConvexPolyhedronGeometry::load(unsigned vertexCount, PointAt pointAt, const int* polygons,
                                      unsigned indexCount) {
    // The points may be those of the old records, so they are copied before these go.
    Records<Vertex> vertices;
    vertices.allocate(vertexCount);
    for (unsigned i = 0; i < vertexCount; ++i)
        vertices.data[i].point = pointAt(i);
    // Clears m_vertices too, so it has to run before the new records move in. Those hold no links
    // yet; buildFaces and buildEdges add them once the vertices are in their final place.
    deallocateData();
    m_vertices = std::move(vertices);
    return precalcFeatures(polygons, indexCount);
}

template <typename Real>
bool RBConvexPolyhedronGeometry::loadCoordinates(const Real* coordinates, unsigned coordinateCount,
                                                 const int* polygons, unsigned indexCount) {
    // Seven coordinates are refused, while six make two points. Refusing also drops the geometry
    // held so far.
    if (coordinateCount % 3 != 0)
        return reject("the number of coordinates is not a multiple of 3");
    const auto pointAt = [coordinates](std::size_t i) {
        const Real* xyz = coordinates + 3 * i;
        return Point(static_cast<float>(xyz[0]), static_cast<float>(xyz[1]), static_cast<float>(xyz[2]));
    };
    // A null array counts as zero vertices. Any index then fails the range test in buildFaces, so
    // the load ends in reject.
    return load(coordinates ? coordinateCount / 3 : 0, pointAt, polygons, indexCount);
}

bool RBConvexPolyhedronGeometry::loadGeometry(const Point* points, unsigned pointCount, const int* polygons,
                                              unsigned indexCount) {
    const auto pointAt = [points](unsigned i) { return points[i]; };
    return load(points ? pointCount : 0, pointAt, polygons, indexCount);
}

bool RBConvexPolyhedronGeometry::loadGeometry(const float* coordinates, unsigned coordinateCount,
                                              const int* polygons, unsigned indexCount) {
    return loadCoordinates(coordinates, coordinateCount, polygons, indexCount);
}

bool RBConvexPolyhedronGeometry::loadGeometry(const double* coordinates, unsigned coordinateCount,
                                              const int* polygons, unsigned indexCount) {
    return loadCoordinates(coordinates, coordinateCount, polygons, indexCount);
}

bool RBConvexPolyhedronGeometry::loadGeometry(const Vertex* vertices, int vertexCount, const int* polygons,
                                              unsigned indexCount) {
    const auto pointAt = [vertices](unsigned i) { return vertices[i].point; };
    return load(vertices ? std::max(vertexCount, 0) : 0, pointAt, polygons, indexCount);
}

bool RBConvexPolyhedronGeometry::loadGeometry(const Point* points, unsigned pointCount, float tolerance) {
    // The hull may be local because load copies its points. Its polygons go through the same
    // checks as those of a caller.
    ConvexHull hull(tolerance);
    if (!points || !hull.generate(points, pointCount))
        return reject("the points have no convex hull");
    const Array<Point>& vertices = hull.getVertices();
    const Array<int>& polygons = hull.getPolygonData();
    return loadGeometry(vertices.getData(), vertices.getCount(), polygons.getData(), polygons.getCount());
}

// The order of the stages matters: edges are made from the faces' corners, isClosed reads both,
// and the two plane checks need placeFaces to have run. A geometry that does not need face planes
// skips those two checks. measure comes last, on a surface that has passed.
bool RBConvexPolyhedronGeometry::precalcFeatures(const int* polygons, unsigned indexCount) {
    if (!polygons || !buildFaces({polygons, indexCount}))
        return reject("each polygon needs three or more indices of vertices, and then -1");
    if (!buildEdges() || !isClosed())
        return reject("the polygons do not form one closed surface that uses every vertex");
    placeFaces();
    if (needsFacePlanes() && !hasSoundPlanes())
        return reject("a face has no area, or a corner that is not finite");
    if (needsFacePlanes() && !hasVolume())
        return reject("the vertices lie in one plane");
    measure();
    return true;
}

bool RBConvexPolyhedronGeometry::reject(const char* reason) {
    deallocateData();
    Debug::error("RBConvexPolyhedronGeometry: ", reason);
    return false;
}

void RBConvexPolyhedronGeometry::deallocateData() {
    m_faces = {};
    m_edges = {};
    m_vertices = {};
    m_neighbours = {};
    m_obb = {};
    m_boundingRadius = 0;
    changeVersion();
}

// Counting the terminators first lets the array be allocated once, so the face pointers stored in
// the vertices stay valid. The last index has to be a terminator, as corners after the final one
// would go to a face past the end. The list 0, 1, 2, -1, 0, 2, 3, -1 makes two faces.
bool RBConvexPolyhedronGeometry::buildFaces(std::span<const int> polygons) {
    if (polygons.empty() || polygons.back() != endOfPolygon)
        return false;
    m_faces.allocate(static_cast<unsigned>(std::count(polygons.begin(), polygons.end(), endOfPolygon)));

    Face* face = m_faces.begin();
    for (const int index : polygons) {
        // Two terminators in a row fail, as the second finds a face without corners. Other
        // negative indices become huge when cast to unsigned, so one comparison refuses them along
        // with those that are too large.
        if (index == endOfPolygon) {
            if (face->vertices.getCount() < 3)
                return false;
            ++face;
        } else if (static_cast<unsigned>(index) < getVertexCount()) {
            face->vertices.append(getVertex(index));
            getVertex(index)->faces.insert(face);
        } else {
            return false;
        }
    }
    return true;
}

// Makes as many edges as Euler's formula allows, and fails when the faces ask for more, or for a third side.
bool RBConvexPolyhedronGeometry::buildEdges() {
    // A box gets 8 + 6 - 2 = 12. buildFaces has ensured at least one face and one vertex, so the
    // count cannot wrap below zero.
    m_edges.allocate(getVertexCount() + getFaceCount() - 2);
    Edge* unused = m_edges.begin();
    for (Face& face : m_faces) {
        const unsigned cornerCount = face.vertices.getCount();
        for (unsigned i = 0; i < cornerCount; ++i) {
            Vertex* a = face.vertices[i];
            Vertex* b = face.vertices[(i + 1) % cornerCount];
            if (a == b)
                return false;

            // The ends match in either order, so the neighbouring face, which walks the edge the
            // other way, finds it and becomes face2.
            Edge* edge = findEdge(a, b);
            if (edge) {
                if (edge->face2)
                    return false;
                edge->face2 = &face;
            } else {
                if (unused == m_edges.end())
                    return false;
                edge = unused++;
                edge->vertex1 = a;
                edge->vertex2 = b;
                edge->face1 = &face;
                a->edges.insert(edge);
                b->edges.insert(edge);
            }
            face.edges.insert(edge);
        }
    }
    return true;
}

// What the support mapping and the collision detectors take for granted.
bool RBConvexPolyhedronGeometry::isClosed() const {
    const auto isPolygon = [](const Face& face) {
        return face.vertices.getCount() >= 3 && face.edges.getCount() >= 3;
    };
    // Edges that buildEdges allocated but did not fill have no face2 and fail here. Two separate
    // tetrahedra get 8 + 8 - 2 = 14 edges but fill 12, so they are refused. An edge that one
    // polygon walks twice has the same face on both sides and fails too.
    const auto joinsTwoFaces = [](const Edge& edge) {
        return edge.face2 && edge.face1 != edge.face2 && edge.vertex1 != edge.vertex2;
    };
    // A vertex that no polygon uses has neither faces nor edges, and is refused.
    const auto isCorner = [](const Vertex& vertex) {
        const auto endsHere = [&](const Edge* edge) { return edge->endsAt(&vertex); };
        return !vertex.faces.isEmpty() && !vertex.edges.isEmpty() &&
               std::all_of(vertex.edges.begin(), vertex.edges.end(), endsHere);
    };
    return getVertexCount() + getFaceCount() == getEdgeCount() + 2 &&
           std::all_of(m_faces.begin(), m_faces.end(), isPolygon) &&
           std::all_of(m_edges.begin(), m_edges.end(), joinsTwoFaces) &&
           std::all_of(m_vertices.begin(), m_vertices.end(), isCorner);
}

// The first three corners alone set the plane, so they must not lie on one line even where the
// polygon has area. Their winding decides which way the normal points.
void RBConvexPolyhedronGeometry::placeFaces() {
    for (Face& face : m_faces)
        face.plane = Plane(face.vertices[0]->point, face.vertices[1]->point, face.vertices[2]->point);
}

// Contacts and rays take their normals from the planes. A face without area has none, and a corner that is
// not finite gives one that is not a number.
bool RBConvexPolyhedronGeometry::hasSoundPlanes() const {
    return std::all_of(m_faces.begin(), m_faces.end(), [](const Face& face) {
        const Plane& plane = face.plane;
        const Vector normal = plane.getNormal();
        return normal != Vector() && std::isfinite(normal.getX()) && std::isfinite(normal.getY()) &&
               std::isfinite(normal.getZ()) && std::isfinite(plane.getD());
    });
}

// Faces with area can still all lie in one plane, which detectors cannot tell the sides of. Measured across
// each face from its first corner, in double so that only the points' own rounding counts, such a polyhedron
// is no thicker than that rounding. A convex one with volume has, behind every face, a vertex that is off its
// plane.
bool RBConvexPolyhedronGeometry::hasVolume() const {
    using Double3 = std::array<double, 3>;
    const auto toDouble = [](const Point& point) { return Double3{point[0], point[1], point[2]}; };
    const auto minus = [](const Double3& a, const Double3& b) {
        return Double3{a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    };
    const auto dot = [](const Double3& a, const Double3& b) {
        return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    };

    Double3 least = toDouble(m_vertices.begin()->point);
    Double3 most = least;
    for (const Vertex& vertex : m_vertices) {
        const Double3 point = toDouble(vertex.point);
        for (int axis = 0; axis < 3; ++axis) {
            least[axis] = std::min(least[axis], point[axis]);
            most[axis] = std::max(most[axis], point[axis]);
        }
    }
    const Double3 extent = minus(most, least);
    const Double3 centre = {(least[0] + most[0]) / 2, (least[1] + most[1]) / 2, (least[2] + most[2]) / 2};
    // A cube from -1 to 1 has a diagonal of about 3.46 and its centre at the origin, so the limit
    // is about 27.7 epsilon. Centred at (100, 0, 0) instead, it gets about 828 epsilon, since
    // coordinates are rounded more coarsely out there.
    const double leastThickness =
        relativeRounding * (std::sqrt(dot(extent, extent)) + std::sqrt(dot(centre, centre)));

    const auto isThick = [&](const Face& face) {
        const Double3 corner = toDouble(face.vertices[0]->point);
        const Double3 side1 = minus(toDouble(face.vertices[1]->point), corner);
        const Double3 side2 = minus(toDouble(face.vertices[2]->point), corner);
        const Double3 normal = {side1[1] * side2[2] - side1[2] * side2[1],
                                side1[2] * side2[0] - side1[0] * side2[2],
                                side1[0] * side2[1] - side1[1] * side2[0]};
        // The normal is not of unit length, so the limit is multiplied by its length, which saves
        // dividing the dot products below. Vertices on either side of the plane count.
        const double reach = leastThickness * std::sqrt(dot(normal, normal));
        return std::any_of(m_vertices.begin(), m_vertices.end(), [&](const Vertex& vertex) {
            return std::abs(dot(normal, minus(toDouble(vertex.point), corner))) > reach;
        });
    };
    return leastThickness > 0 && std::all_of(m_faces.begin(), m_faces.end(), isThick);
}

// Derives all that depends on where the vertices are.
void RBConvexPolyhedronGeometry::measure() {
    changeVersion();
    // precalcFeatures has placed the planes for its checks, but scale arrives here without that,
    // with moved vertices.
    placeFaces();

    for (Edge& edge : m_edges) {
        const Vector along = edge.vertex2->point - edge.vertex1->point;
        edge.direction = Direction(along);
        edge.length = along.getLength();
    }

    Array<Point*> points;
    m_boundingRadius = 0;
    for (Vertex& vertex : m_vertices) {
        // The radius is measured from the origin of the geometry's frame, not from the middle of
        // the shape, so an off-centre polyhedron gets a larger one.
        m_boundingRadius = std::max(m_boundingRadius, vertex.point.getMagnitude());
        points.append(&vertex.point);
    }
    m_obb = OBB::findOBB(points);

    // The neighbour records hold copies of the coordinates, so they would be stale if the vertices
    // moved without this call.
    gatherNeighbours();
    publishTriangles();
}

// Record i is the first one of vertex i; further ones start at getVertexCount() and are linked
// through next. With four lanes, a vertex with 3 edges needs (3 + 3) / 4 = 1 record and one with 6
// needs (6 + 3) / 4 = 2. isClosed has ensured an edge at every vertex. Without that, a vertex
// would add nothing to the count, and the first records might not all fit.
void RBConvexPolyhedronGeometry::gatherNeighbours() {
    constexpr unsigned laneCount = Neighbours::laneCount;
    unsigned recordCount = 0;
    for (const Vertex& vertex : m_vertices)
        recordCount += (vertex.edges.getCount() + laneCount - 1) / laneCount;
    m_neighbours.allocate(recordCount);

    unsigned unused = getVertexCount();
    for (const Vertex& vertex : m_vertices) {
        const unsigned edgeCount = vertex.edges.getCount();
        unsigned record = getVertexIndex(&vertex);
        for (unsigned first = 0; first < edgeCount; first += laneCount) {
            Neighbours& neighbours = m_neighbours.data[record];
            for (unsigned lane = 0; lane < laneCount; ++lane) {
                const unsigned edge = first + lane;
                // Spare lanes repeat the vertex itself. It is not higher than itself, so climb
                // does not move to them.
                const Vertex* end = edge < edgeCount ? vertex.edges[edge]->getOtherEnd(&vertex) : &vertex;
                neighbours.x[lane] = end->point.getX();
                neighbours.y[lane] = end->point.getY();
                neighbours.z[lane] = end->point.getZ();
                neighbours.vertices[lane] = getVertexIndex(end);
            }
            // Zero can mark the end of a chain because record 0 is the first one of vertex 0 and
            // so cannot be a continuation.
            record = neighbours.next = first + laneCount < edgeCount ? unused++ : 0;
        }
    }
}

void RBConvexPolyhedronGeometry::scale(float factor) {
    if (getVertexCount() == 0)
        return;
    for (Vertex& vertex : m_vertices)
        vertex.point = vertex.point * factor;
    measure();
}

// The block holds its own size, then each face as a fan of clockwise triangles.
void RBConvexPolyhedronGeometry::publishTriangles() const {
    if (!RemoteDebug::isConnected())
        return;

    unsigned triangleCount = 0;
    // A polygon with n corners makes n - 2 triangles, so a box makes 12. isClosed has ensured n >=
    // 3, which keeps the subtraction from wrapping.
    for (const Face& face : m_faces)
        triangleCount += face.vertices.getCount() - 2;

    DebuggerTriangles block(triangleCount, "ConvexPolyhedron DebuggerData");
    for (const Face& face : m_faces)
        for (unsigned i = 2; i < face.vertices.getCount(); ++i)
            block.append(face.vertices[0]->point, face.vertices[i]->point, face.vertices[i - 1]->point);
    block.publish(this);
}

// Searches the vertex with fewer edges, and returns null when no edge joins the two. The vertices
// have to differ, since any edge of a would match a itself; buildEdges tests for that before it
// calls.
Edge* RBConvexPolyhedronGeometry::findEdge(const Vertex* a, const Vertex* b) {
    if (a->edges.getCount() > b->edges.getCount())
        std::swap(a, b);
    return findFirst(a->edges, [b](const Edge* edge) { return edge->endsAt(b); });
}

Face* RBConvexPolyhedronGeometry::findFace(const Edge* a, const Edge* b) {
    for (Face* face : {a->face1, a->face2})
        if (face == b->face1 || face == b->face2)
            return face;
    return nullptr;
}

// Finds a face that has a and b as corners without an edge between them. On a box, opposite
// corners of one side find that side, while two corners that share an edge get null, as both faces
// that hold them hold the edge too.
Face* RBConvexPolyhedronGeometry::findFace(const Vertex* a, const Vertex* b) {
    const auto joinsThem = [=](const Edge* edge) { return edge->endsAt(a) && edge->getOtherEnd(a) == b; };
    return findFirst(
        a->faces, [&](const Face* face) { return hasVertex(face, b) && !findFirst(face->edges, joinsThem); });
}

Face* RBConvexPolyhedronGeometry::findFace(const Vertex* a, const Vertex* b, const Vertex* c) {
    return findFirst(a->faces, [=](const Face* face) { return hasVertex(face, b) && hasVertex(face, c); });
}

} // namespace vek
