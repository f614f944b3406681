#pragma once

#include "rigidbody/vek_gjkcontext.h"
#include "rigidbody/vek_rbclippedtriangle.h"
#include "rigidbody/vek_rbcustomtrianglemeshcollisiondetector.h"
#include "rigidbody/vek_rbvertexhint.h"

namespace vek {

/// Collides a triangle source, as element 1, with a convex polyhedron.
///
/// Each triangle gives at most one contact in a step. One that cuts the polyhedron pushes it along its
/// normal, to the side on which the polyhedron reaches farther, but only if an edge passes over or under it.
class VEK_API RBConvexPolyhedronCustomTriangleMeshDetector : public RBCustomTriangleMeshCollisionDetector {
    VEK_ITEM(RBConvexPolyhedronCustomTriangleMeshDetector, RBCustomTriangleMeshCollisionDetector, 2064)

public:
    RBConvexPolyhedronCustomTriangleMeshDetector() { announce(); }

    void onInsert() override;
    void onInteract(float dt) override;

private:
    void detect(const RBConvexPolyhedronGeometry& polyhedron);
    void testTriangle(const RBConvexPolyhedronGeometry& polyhedron, const RBClippedTriangle& clipped);
    void handlePenetration(const RBConvexPolyhedronGeometry& polyhedron, const Triangle& triangle);

    RBVertexHint m_cachedSupport;
};

extern template class VEK_API GjkContext<RBConvexPolyhedronGeometry, RBClippedTriangle>;

} // namespace vek
