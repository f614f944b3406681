#pragma once

#include "rigidbody/vek_rbcustomtrianglemeshcollisiondetector.h"

namespace vek {

/// Collides a mesh or a height field with a sphere, which comes to rest on it without a gap.
class VEK_API RBSphereCustomTriangleMeshDetector : public RBCustomTriangleMeshCollisionDetector {
    VEK_ITEM(RBSphereCustomTriangleMeshDetector, RBCustomTriangleMeshCollisionDetector, 2047)

public:
    RBSphereCustomTriangleMeshDetector() { announce(); }

    void onInsert() override;
    void onInteract(float dt) override;

protected:
    float getReachAlong(const Vector& axis) const override;
};

} // namespace vek
