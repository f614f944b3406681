#pragma once

#include "rigidbody/vek_rbcustomtrianglemeshcollisiondetector.h"

namespace vek {

/// Collides a mesh or a height field with a capsule, which comes to rest on it without a gap.
class VEK_API RBCapsuleCustomTriangleMeshDetector : public RBCustomTriangleMeshCollisionDetector {
    VEK_ITEM(RBCapsuleCustomTriangleMeshDetector, RBCustomTriangleMeshCollisionDetector, 2057)

public:
    RBCapsuleCustomTriangleMeshDetector() { announce(); }

    void onInsert() override;
    void onInteract(float dt) override;

private:
    void testTriangle(const Triangle& triangle, const LineSegment& axis, float radius);
};

} // namespace vek
