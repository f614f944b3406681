#pragma once

#include "rigidbody/vek_rbsinglecontactcollisiondetector.h"
#include "rigidbody/vek_rbvertexhint.h"

namespace vek {

/// Collides a convex polyhedron, as element 1, with a sphere. A centre inside the polyhedron is pushed out
/// through the nearest face.
class VEK_API RBConvexPolyhedronSphereDetector : public RBSingleContactCollisionDetector {
    VEK_ITEM(RBConvexPolyhedronSphereDetector, RBSingleContactCollisionDetector, 2031)

public:
    RBConvexPolyhedronSphereDetector() { announce(); }

    void onInsert() override;
    void onInteract(float dt) override;

private:
    void detect(float dt);

    RBVertexHint m_cachedSupport;
};

} // namespace vek
