#pragma once

#include "rigidbody/vek_rbcachingdetector.h"

namespace vek {

/// Collides a box, as element 1, with a capsule.
///
/// Each step finds one pair of closest points, or both ends of a capsule that lies along a face, and the last
/// two are kept. An axis that runs right through the box gives no new contact.
class VEK_API RBBoxCapsuleDetector : public RBCachingDetector {
    VEK_ITEM(RBBoxCapsuleDetector, RBCachingDetector, 2066)

public:
    RBBoxCapsuleDetector() { announce(); }

    void onInsert() override;
    void onInteract(float dt) override;

private:
    void detect(const Frame& boxFrame, const Point& centre, const Vector& halfAxis, float dt);
};

} // namespace vek
