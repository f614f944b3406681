#pragma once

#include "rigidbody/vek_rbsinglecontactcollisiondetector.h"

namespace vek {

/// Collides a sphere, as element 1, with a capsule. A centre exactly on the capsule's surface has no contact.
class VEK_API RBCapsuleSphereDetector : public RBSingleContactCollisionDetector {
    VEK_ITEM(RBCapsuleSphereDetector, RBSingleContactCollisionDetector, 2053)

public:
    RBCapsuleSphereDetector() { announce(); }

    void onInsert() override;
    void onInteract(float dt) override;
};

} // namespace vek
