#pragma once

#include "rigidbody/collision/vek_slabclipping.h"
#include "rigidbody/collision/vek_widestpoints.h"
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
/// keeps no more, need not trade one for another in every step: those that enclose the widest area, in order
/// around it.
inline void keepWidestCorners(ClipPolygon& patch, const Direction& normal) {
    if (patch.getCount() <= static_cast<int>(patchSize))
        return;
    moveWidestToFront(
        patch.begin(), static_cast<unsigned>(patch.getCount()), patchSize, normal,
        [](const Point& corner) { return corner; }, [&](const Point& corner) { return normal.dot(corner); });
    ClipPolygon widest;
    for (int corner = 0; corner < static_cast<int>(patchSize); ++corner)
        widest.append(patch[corner]);
    patch = widest;
}

} // namespace vek
