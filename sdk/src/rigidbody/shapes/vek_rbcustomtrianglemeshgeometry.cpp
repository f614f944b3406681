/*
 * Answers line and closest-point queries on a mesh whose triangles are gathered on demand: each
 * query hands collectTriangles a box and tests the candidates it gets back. The extent box bounds
 * the closest-point search and the debugger's view, and is what a snapshot stores besides the base
 * data. Changes to it go through setExtent, which also updates a connected debugger and the
 * version.
 */
#include "rigidbody/vek_rbcustomtrianglemeshgeometry.h"

#include "serialize/vek_serializeinputadapter.h"
#include "serialize/vek_serializeoutputadapter.h"
#include "vek_debuggertriangles.h"
#include "vek_flushableobjectagent.h"
#include "vek_pointbounds.h"
#include "vek_rayhits.h"
#include "vek_remotedebug.h"

namespace vek {

RBCustomTriangleMeshGeometry::RBCustomTriangleMeshGeometry() {
    RemoteDebug::createObject(this, DebugObjectType::TriangleMesh, className());
}

bool RBCustomTriangleMeshGeometry::getLineIntersections(const Point& from, const Point& to,
                                                        Array<float>* fractions, Array<Direction>* normals,
                                                        int* data, Array<int>* indices,
                                                        Array<int>* extraData) const {
    constexpr float margin = 0.01f;
    const LineSegment segment(from, to);
    // A segment from (0, 0, 0) to (4, -2, 0) gives the centre (2, -1, 0) and half sizes (2, 1, 0);
    // abs is needed because a segment may run backwards along an axis. The margin gives thickness
    // to a box that would otherwise be flat, as along z here.
    AABB box(from.getMidpointTo(to), (segment.getExtent() * 0.5f).abs());
    box.enlarge(margin);

    static Scratch<Array<RBTriangle>> scratch;
    Array<RBTriangle>& candidates = scratch.take();
    collectTriangles(box, &candidates, data, nullptr);

    const HitList hits{fractions, normals, indices, extraData};
    for (const RBTriangle& candidate : candidates)
        hits.appendIfCrossed(candidate, segment);
    // Callers must pass fractions in empty, as entries from before the call would count as hits.
    return !fractions->isEmpty();
}

Point RBCustomTriangleMeshGeometry::getClosestPoint(const Point& point, bool* inside, Direction* normal, int*,
                                                    int* index, int*, ElementInteraction* interaction) const {
    static Scratch<Array<RBTriangle>> scratch;
    Array<RBTriangle>& candidates = scratch.take();
    collectTriangles(m_extent, &candidates, nullptr, interaction);

    const RBTriangle* nearest = nullptr;
    Point closest;
    float leastDistance = maxFloat;
    for (const RBTriangle& candidate : candidates) {
        const Point onTriangle = candidate.getTriangle().getClosestPoint(point);
        // Strictly less, so of equally near triangles the first collected wins. nearest points
        // into candidates, which must not change until the outputs are set.
        if (const float distance = onTriangle.getDistanceTo(point); distance < leastDistance) {
            leastDistance = distance;
            closest = onTriangle;
            nearest = &candidate;
        }
    }

    // Without candidates, normal and index are left as the caller had them.
    if (nearest && normal)
        *normal = nearest->getTriangle().getNormal();
    if (nearest && index)
        *index = nearest->getIndex();
    setIfWanted(inside, false);
    return closest;
}

void RBCustomTriangleMeshGeometry::setExtent(const AABB& box) {
    m_extent = box;
    // publishTriangles reads m_extent, so the new box has to be stored first.
    if (RemoteDebug::isConnected())
        publishTriangles();
    changeVersion();
}

void RBCustomTriangleMeshGeometry::setExtent(float minX, float maxX, float minY, float maxY, float minZ,
                                             float maxZ) {
    setExtent(PointBounds{Vector(minX, minY, minZ), Vector(maxX, maxY, maxZ)}.getAABB());
}

void RBCustomTriangleMeshGeometry::publishTriangles() const {
    constexpr float relativeMargin = 0.01f;
    AABB box = m_extent;
    // An extent of (3, 4, 0) has length 5, so the box is enlarged by 0.05.
    box.enlarge(relativeMargin * box.getExtent().getLength());
    Array<RBTriangle> triangles;
    collectTriangles(box, &triangles, nullptr, nullptr);

    DebuggerTriangles block(triangles.getCount(), "RBCustomTriangleMeshGeoemtry DebuggerData");
    for (const RBTriangle& collected : triangles) {
        const Triangle& triangle = collected.getTriangle();
        block.append(triangle.getVertex(0), triangle.getVertex(1), triangle.getVertex(2));
    }
    block.publish(this);
}

void RBCustomTriangleMeshGeometry::serialize(SerializeOutputAdapter* out) {
    RBGeometry::serialize(out);
    out->writePoint(m_extent.getOrigin());
    out->writeVector(m_extent.getExtent());
}

void RBCustomTriangleMeshGeometry::serialize(SerializeInputAdapter* in) {
    RBGeometry::serialize(in);
    // Read in a statement of its own, since C++ does not fix the order in which function arguments
    // are evaluated.
    const Point centre = in->readPoint();
    setExtent(AABB(centre, in->readVector()));
}

} // namespace vek
