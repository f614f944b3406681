#pragma once

#include "rigidbody/vek_gjkcontext.h"
#include "rigidbody/vek_rbclippedtriangle.h"
#include "rigidbody/vek_rbcustomtrianglemeshcollisiondetector.h"
#include "rigidbody/vek_rbvertexhint.h"

namespace vek {

/// Collides a triangle source, as element 1, with a convex polyhedron.
///
/// A triangle that is apart from the polyhedron gives their closest points, or where a face of the polyhedron
/// lies flush on the triangle's, the corners of the part of it that lies over the triangle. One that cuts the
/// polyhedron gives one contact, which pushes the polyhedron along the triangle's normal, to the side on
/// which it reaches farther, but only if an edge passes over or under the triangle. A polyhedron whose
/// deepest point behind the face has come through it in this step, from in front, or that already has a
/// contact along the face's normal, is pushed back out along that normal instead, as off a floor, even if it
/// has passed wholly through. Four contacts with nearly the same normal are kept.
class VEK_API RBConvexPolyhedronCustomTriangleMeshDetector : public RBCustomTriangleMeshCollisionDetector {
    VEK_ITEM(RBConvexPolyhedronCustomTriangleMeshDetector, RBCustomTriangleMeshCollisionDetector, 2064)

public:
    RBConvexPolyhedronCustomTriangleMeshDetector() { announce(); }

    void onInsert() override;
    void onInteract(float dt) override;

protected:
    float getReachAlong(const Vector& axis) const override;

private:
    void detect(const RBConvexPolyhedronGeometry& polyhedron);
    void testTriangle(const RBConvexPolyhedronGeometry& polyhedron, const RBClippedTriangle& clipped);
    bool handlePenetration(const RBConvexPolyhedronGeometry& polyhedron, const Triangle& triangle,
                           bool isThrough);
    bool reportFootprint(const RBConvexPolyhedronGeometry& polyhedron, const RBTriangle& triangle,
                         const Point& nearest, const Direction& normal, float distance);

    RBVertexHint m_cachedSupport;
};

extern template class VEK_API GjkContext<RBConvexPolyhedronGeometry, RBClippedTriangle>;

} // namespace vek
