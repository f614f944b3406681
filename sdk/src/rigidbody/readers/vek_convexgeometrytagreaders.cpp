/*
 * Turns markup for convex shapes into geometry items. Attributes and number contents are gathered
 * in members first, and onEnd builds the geometry from them and inserts it. The polyhedron reader
 * hands its vertices and polygons to child readers and copies their lists back in onChildEnd,
 * before its own onEnd loads them.
 */
#include "rigidbody/vek_rbboxgeometrytagreader.h"
#include "rigidbody/vek_rbcapsulegeometrytagreader.h"
#include "rigidbody/vek_rbconvexpolyhedrongeometrytagreader.h"
#include "rigidbody/vek_rbspheregeometrytagreader.h"
#include "rigidbody/vek_rbverticestagreader.h"

#include "rigidbody/vek_rbboxgeometry.h"
#include "rigidbody/vek_rbcapsulegeometry.h"
#include "rigidbody/vek_rbconvexpolyhedrongeometry.h"
#include "rigidbody/vek_rbspheregeometry.h"

namespace vek {

void RBSphereGeometryTagReader::onAttribute(const String& name, float value) {
    if (name == "radius")
        readNotNegative(name, value, m_radius);
}

void RBSphereGeometryTagReader::onEnd() {
    insertItem(VEK_NEW RBSphereGeometry(m_radius));
    ItemTagReader::onEnd();
}

void RBCapsuleGeometryTagReader::onAttribute(const String& name, float value) {
    if (name == "radius")
        readNotNegative(name, value, m_radius);
}

void RBCapsuleGeometryTagReader::onAttribute(const String& name, int count, const float* values) {
    if (name == "extent" && count == 3)
        readTuple(name, count, values, m_extent);
}

void RBCapsuleGeometryTagReader::onEnd() {
    insertItem(VEK_NEW RBCapsuleGeometry(m_extent, m_radius));
    ItemTagReader::onEnd();
}

void RBBoxGeometryTagReader::onAttribute(const String& name, float value) {
    float size = 0;
    if ((name == "xsize" || name == "width") && readNotNegative(name, value, size))
        m_corner.setX(size);
    else if ((name == "ysize" || name == "height") && readNotNegative(name, value, size))
        m_corner.setY(size);
    else if ((name == "zsize" || name == "length") && readNotNegative(name, value, size))
        m_corner.setZ(size);
}

void RBBoxGeometryTagReader::onAttribute(const String& name, int count, const float* values) {
    if (name != "corner" || count != 3)
        return;
    // Collected apart from m_corner, so that a rejected third number does not leave a corner with
    // two new components and an old one.
    float halfExtents[3] = {};
    for (int axis = 0; axis < 3; ++axis) {
        if (!readNotNegative(name, values[axis], halfExtents[axis]))
            return;
    }
    m_corner = Point(halfExtents[0], halfExtents[1], halfExtents[2]);
}

void RBBoxGeometryTagReader::onEnd() {
    insertItem(VEK_NEW RBBoxGeometry(m_corner));
    ItemTagReader::onEnd();
}

// Numbers arrive one at a time, and m_pendingCount cycles through 0, 1 and 2 to say which
// coordinate comes next. Seven numbers give two vertices; the seventh stays in m_pending and is
// not appended.
void RBVerticesTagReader::onContents(float value) {
    if (!requireNumbers("vertices", 1, &value, 1))
        return;
    m_pending.set(m_pendingCount, value);
    m_pendingCount = (m_pendingCount + 1) % 3;
    if (m_pendingCount == 0)
        m_vertices.append(m_pending);
}

void RBConvexPolyhedronGeometryTagReader::PolygonsTagReader::onContents(float value) {
    if (int index = 0; readInteger("polygons", value, index))
        m_polygons.append(index);
}

// Closes the last polygon when the text leaves out its end mark: 0 1 2 becomes 0 1 2 endOfPolygon.
// A list that already ends with the mark, or is empty, stays as it is.
void RBConvexPolyhedronGeometryTagReader::PolygonsTagReader::onEnd() {
    constexpr int endOfPolygon = RBConvexPolyhedronGeometry::endOfPolygon;
    if (!m_polygons.isEmpty() && m_polygons.getLast() != endOfPolygon)
        m_polygons.append(endOfPolygon);
}

TagReader* RBConvexPolyhedronGeometryTagReader::getTagReader(const String& path) {
    if (path.endsWith("/vertices"))
        return VEK_NEW VerticesTagReader();
    if (path.endsWith("/polygons"))
        return VEK_NEW PolygonsTagReader();
    return ItemTagReader::getTagReader(path);
}

// A second vertices or polygons child replaces the list of the first rather than adding to it.
void RBConvexPolyhedronGeometryTagReader::onChildEnd(const String& name, TagReader* child) {
    if (const auto* vertices = readerCast<VerticesTagReader>(child))
        m_vertices = vertices->getVertices();
    else if (const auto* polygons = readerCast<PolygonsTagReader>(child))
        m_polygons = polygons->getPolygons();
    ItemTagReader::onChildEnd(name, child);
}

void RBConvexPolyhedronGeometryTagReader::onEnd() {
    auto* polyhedron = holdItem(VEK_NEW RBConvexPolyhedronGeometry());
    // Loading comes before insertItem, so input that forms no polyhedron is reported through fail
    // and is not inserted.
    if (!polyhedron->loadGeometry(m_vertices.getData(), m_vertices.getCount(), m_polygons.getData(),
                                  m_polygons.getCount())) {
        fail("The polygons do not form a closed polyhedron whose faces have area");
        return;
    }
    insertItem();
    ItemTagReader::onEnd();
}

} // namespace vek
