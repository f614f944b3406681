#pragma once

#include "rigidbody/vek_rbsinglecontactcollisiondetector.h"

namespace vek {

/// Collides two spheres. Spheres with the same centre have no contact.
class VEK_API RBSphereSphereDetector : public RBSingleContactCollisionDetector {
    VEK_ITEM(RBSphereSphereDetector, RBSingleContactCollisionDetector, 2038)

public:
    RBSphereSphereDetector() { announce(); }

    void onInteract(float dt) override;
};

} // namespace vek
