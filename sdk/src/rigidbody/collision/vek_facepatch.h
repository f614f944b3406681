#pragma once

#include "rigidbody/collision/vek_slabclipping.h"
#include "rigidbody/vek_rbconvexpolyhedrongeometry.h"
#include "vek_frame.h"

#include <algorithm>
#include <utility>

namespace vek {

/// A face lies on another shape's face along its whole patch when their normals are as near to parallel as
/// this, as near as the faces that the box detector takes for a patch.
inline constexpr float patchFaceCosine = 0.995f;

/// A patch keeps no more corners than the contact managers of the polyhedron detectors keep contacts.
inline constexpr unsigned patchSize = 4;

/// Of the faces around `vertex`, the one whose outward normal lies nearest to `direction`, given in the
/// polyhedron's space, and the cosine between the two. The vertex farthest along a direction lies on the face
/// that is turned to it, if any is.
inline std::pair<const RBConvexPolyhedronGeometry::Face*, float>
findFacingFace(const RBConvexPolyhedronGeometry::Vertex* vertex, const Vector& direction) {
    const RBConvexPolyhedronGeometry::Face* facing = nullptr;
    float cosine = -maxFloat;
    if (!vertex)
        return {facing, cosine};
    for (const RBConvexPolyhedronGeometry::Face* face : vertex->faces) {
        if (const float alignment = face->plane.getNormal().dot(direction); alignment > cosine) {
            facing = face;
            cosine = alignment;
        }
    }
    return {facing, cosine};
}

/// The corners of a face in the parent space of `frame`.
inline ClipPolygon placeCorners(const RBConvexPolyhedronGeometry::Face& face, const Frame& frame) {
    ClipPolygon corners;
    for (const RBConvexPolyhedronGeometry::Vertex* vertex : face.vertices)
        corners.append(vertex->getPoint(frame));
    return corners;
}

/// Keeps at most `patchSize` corners of a patch that faces along `normal`, so that the contact manager, which
/// keeps no more, need not trade one for another in every step: the deepest, the farthest from it, and the
/// farthest on either side of the line between those two.
inline void keepWidestCorners(ClipPolygon& patch, const Direction& normal) {
    if (patch.getCount() <= static_cast<int>(patchSize))
        return;
    const auto farthest = [&](auto measure) {
        return *std::max_element(patch.begin(), patch.end(),
                                 [&](const Point& a, const Point& b) { return measure(a) < measure(b); });
    };
    const Point deepest = farthest([&](const Point& corner) { return -normal.dot(corner); });
    const Point across = farthest([&](const Point& corner) { return (corner - deepest).getLengthSquared(); });
    const Vector side = normal.cross(across - deepest);
    const Point left = farthest([&](const Point& corner) { return side.dot(corner - deepest); });
    const Point right = farthest([&](const Point& corner) { return -side.dot(corner - deepest); });
    patch.clear();
    for (const Point& corner : {deepest, left, across, right})
        patch.append(corner);
}

} // namespace vek
