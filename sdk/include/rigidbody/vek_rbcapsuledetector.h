#pragma once

#include "rigidbody/vek_rbmultiplecontactcollisiondetector.h"

namespace vek {

/// Collides two capsules: at the closest points of their axes or, if those are parallel, at each of their
/// four ends. Axes that meet have no contact.
class VEK_API RBCapsuleDetector : public RBMultipleContactCollisionDetector {
    VEK_ITEM(RBCapsuleDetector, RBMultipleContactCollisionDetector, 2052)

public:
    RBCapsuleDetector() { announce(); }

    void onInteract(float dt) override;

private:
    void testPoints(const Point& onAxis1, const Point& onAxis2, int featureId, float dt);
};

} // namespace vek
