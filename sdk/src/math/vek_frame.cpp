/*
 * Converts planes, boxes, segments and triangles between a frame's local space and its parent's,
 * and turns or repairs the frame's base. Positions are rotated and shifted by the origin, while
 * normals, edges and segment extents are only rotated. The way back uses the transposed base as
 * the inverse, which holds only while the base is orthonormal.
 */
#include "vek_frame.h"

#include "vek_aabb.h"
#include "vek_debugstream.h"
#include "vek_linesegment.h"
#include "vek_obb.h"
#include "vek_plane.h"
#include "vek_triangle.h"

namespace vek {

void Frame::rotate(const Vector& rotation, const Point& pivot) {
    // Taken before the base turns, so that the origin can then move to keep the pivot in place.
    // With an identity base at (0, 0, 0), a half turn about z around (1, 0, 0) moves the origin to
    // (2, 0, 0).
    const Vector localPivot = transformToLocal(pivot - m_origin);
    rotate(rotation);
    m_origin = pivot - transformToParent(localPivot);
}

void Frame::orthonormalize() {
    const Direction x(m_base.getColumnVector(0));
    // Only the part of the second column perpendicular to x is kept, and the third is rebuilt from
    // both, so the result is right-handed. Zero or parallel columns give the identity.
    const Direction y(x.getPerpendicularProjection(m_base.getColumnVector(1)));
    m_base = x.isZero() || y.isZero() ? Matrix::identity() : Matrix(x, y, Direction(x.cross(y)));
}

Plane Frame::transformToParent(const Plane& plane) const {
    const Direction normal = transformToParent(plane.getNormal());
    // Points on the plane satisfy normal·p + d = 0. The local plane z = 0 in an unturned frame at
    // (0, 0, 5) gets d = 0 - 5 = -5.
    return {normal, plane.getD() - normal.dot(m_origin)};
}

OBB Frame::transformToParent(const OBB& box) const {
    return {box.getBase() * m_base, transformToParent(box.getOrigin()), box.getExtent()};
}

OBB Frame::transformToParent(const AABB& box) const {
    return {m_base, transformToParent(box.getOrigin()), box.getExtent()};
}

LineSegment Frame::transformToParent(const LineSegment& segment) const {
    return {transformToParent(segment.getOrigin()), transformToParent(segment.getExtent())};
}

Triangle Frame::transformToParent(const Triangle& triangle) const {
    return {transformToParent(triangle.getOrigin()), transformToParent(triangle.getEdge0()),
            transformToParent(triangle.getEdge1())};
}

Plane Frame::transformToLocal(const Plane& plane) const {
    const Direction normal = plane.getNormal();
    return {transformToLocal(normal), plane.getD() + normal.dot(m_origin)};
}

OBB Frame::transformToLocal(const OBB& box) const {
    return {box.getBase() * m_base.transpose(), transformToLocal(box.getOrigin()), box.getExtent()};
}

OBB Frame::transformToLocal(const AABB& box) const {
    return {m_base.transpose(), transformToLocal(box.getOrigin()), box.getExtent()};
}

LineSegment Frame::transformToLocal(const LineSegment& segment) const {
    return {transformToLocal(segment.getOrigin()), transformToLocal(segment.getExtent())};
}

Triangle Frame::transformToLocal(const Triangle& triangle) const {
    return {transformToLocal(triangle.getOrigin()), transformToLocal(triangle.getEdge0()),
            transformToLocal(triangle.getEdge1())};
}

DebugStream& operator<<(DebugStream& stream, const Frame& frame) {
    const Matrix& base = frame.getBase();
    stream << " " << frame.getOrigin() << '\n';
    stream << "{" << base.getRowVector(0) << '\n';
    stream << " " << base.getRowVector(1) << '\n';
    return stream << " " << base.getRowVector(2) << "}" << '\n';
}

} // namespace vek
