#pragma once

#include "rigidbody/vek_rbsinglecontactcollisiondetector.h"

namespace vek {

/// Collides a box, as element 1, with a sphere. A centre exactly on the box's surface has no contact.
class VEK_API RBBoxSphereDetector : public RBSingleContactCollisionDetector {
    VEK_ITEM(RBBoxSphereDetector, RBSingleContactCollisionDetector, 2065)

public:
    RBBoxSphereDetector() { announce(); }

    void onInsert() override;
    void onInteract(float dt) override;
};

} // namespace vek
