/*
 * Writes a convex polyhedron to a snapshot and rebuilds it from one. Faces, edges and vertices
 * point at each other, so each pointer travels as an index into the array of its target, and the
 * reader allocates all three arrays before it resolves the first index. Reader and writer must
 * keep the same order: base data, radius, box, three counts, faces, edges, vertices. If the
 * records fail a check, the reader discards them all.
 */
#include "rigidbody/vek_rbconvexpolyhedrongeometry.h"

#include "serialize/vek_serializeinputadapter.h"
#include "serialize/vek_serializeoutputadapter.h"

namespace vek {

namespace {

constexpr unsigned wordSize = 4;

// The least that each kind of record takes up in a snapshot.
constexpr unsigned faceSize = 12 * wordSize;
// Three words of direction, one of length and four links.
constexpr unsigned edgeSize = 8 * wordSize;
constexpr unsigned vertexSize = 7 * wordSize;

// Links between records are stored as indices into the array of their `targets`.
template <typename Links, typename Targets>
void writeLinks(SerializeOutputAdapter* out, const Links& links, const Targets& targets) {
    out->writeUInt32(links.getCount());
    for (const auto* link : links)
        out->writeUInt32(targets.indexOf(link));
}

template <typename Targets>
auto* readLink(SerializeInputAdapter* in, const Targets& targets) {
    // An index is good only below the count, so an empty target array refuses even 0. The null
    // returned then still enters the caller's record, so readRecords has to test for failure
    // before links are followed.
    const unsigned index = in->readUInt32();
    return in->expect(index < targets.count) ? targets.begin() + index : nullptr;
}

template <typename Record, typename Targets>
void readLinks(SerializeInputAdapter* in, Set<Record*>& links, const Targets& targets) {
    // The loop also ends at the first failure, so a damaged list is not read to its full count.
    for (unsigned left = in->readCount(wordSize); left > 0 && !in->hasFailed(); --left)
        links.insert(readLink(in, targets));
}

template <typename Record, typename Targets>
void readLinks(SerializeInputAdapter* in, Array<Record*>& links, const Targets& targets) {
    for (unsigned left = in->readCount(wordSize); left > 0 && !in->hasFailed(); --left)
        links.append(readLink(in, targets));
}

} // namespace

void RBConvexPolyhedronGeometry::serialize(SerializeOutputAdapter* out) {
    RBGeometry::serialize(out);
    out->writeReal(m_boundingRadius);
    out->writeOBB(m_obb);
    out->writeUInt32(getFaceCount());
    out->writeUInt32(getEdgeCount());
    out->writeUInt32(getVertexCount());

    for (const Face& face : m_faces) {
        out->writePlane(face.plane);
        writeLinks(out, face.edges, m_edges);
        writeLinks(out, face.vertices, m_vertices);
    }
    for (const Edge& edge : m_edges) {
        out->writeVector(edge.direction);
        out->writeReal(edge.length);
        out->writeUInt32(getFaceIndex(edge.face1));
        out->writeUInt32(getFaceIndex(edge.face2));
        out->writeUInt32(getVertexIndex(edge.vertex1));
        out->writeUInt32(getVertexIndex(edge.vertex2));
    }
    for (const Vertex& vertex : m_vertices) {
        out->writePoint(vertex.point);
        writeLinks(out, vertex.edges, m_edges);
        writeLinks(out, vertex.faces, m_faces);
    }
}

void RBConvexPolyhedronGeometry::serialize(SerializeInputAdapter* in) {
    RBGeometry::serialize(in);
    deallocateData();
    m_boundingRadius = in->readReal();
    m_obb = in->readOBB();
    if (!readRecords(in))
        deallocateData();
    // Both calls also run after a refused snapshot, when the records have been deallocated.
    gatherNeighbours();
    publishTriangles();
}

bool RBConvexPolyhedronGeometry::readRecords(SerializeInputAdapter* in) {
    const unsigned faceCount = in->readCount(faceSize);
    const unsigned edgeCount = in->readCount(edgeSize);
    const unsigned vertexCount = in->readCount(vertexSize);
    // The arrays get their sizes before any link is read: a face names edges and vertices that are
    // filled in later, and its pointers to them must stay good.
    m_faces.allocate(faceCount);
    m_edges.allocate(edgeCount);
    m_vertices.allocate(vertexCount);

    for (Face& face : m_faces) {
        face.plane = in->readPlane();
        readLinks(in, face.edges, m_edges);
        readLinks(in, face.vertices, m_vertices);
    }
    for (Edge& edge : m_edges) {
        // A snapshot comes from outside, so its directions are made unit afresh. A copy made in this process
        // takes them as they are, so that it is exact.
        edge.direction = Direction(in->readVector(), in->isInProcess());
        edge.length = in->readReal();
        edge.face1 = readLink(in, m_faces);
        edge.face2 = readLink(in, m_faces);
        edge.vertex1 = readLink(in, m_vertices);
        edge.vertex2 = readLink(in, m_vertices);
    }
    for (Vertex& vertex : m_vertices) {
        vertex.point = in->readPoint();
        readLinks(in, vertex.edges, m_edges);
        readLinks(in, vertex.faces, m_faces);
    }

    // Three zero counts are a valid empty shape. With 0 faces but 4 vertices the exemption fails
    // and isClosed decides.
    const bool hasNoRecords = faceCount == 0 && edgeCount == 0 && vertexCount == 0;
    // hasFailed comes first, so the shape checks are not run on records with null links.
    return !in->hasFailed() &&
           in->expect(hasNoRecords ||
                      (isClosed() && (!needsFacePlanes() || (hasSoundPlanes() && hasVolume()))));
}

} // namespace vek
