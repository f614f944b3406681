#pragma once

#include "rigidbody/vek_rbmultiplecontactcollisiondetector.h"

namespace vek {

/// What the sphere and the capsule detectors for height fields share: a sphere of element 1 is tested against
/// each cell under it. Points are approximate on creases, and those of neighbouring cells are not merged. The
/// surface has two sides, so a centre below it is pushed down. It runs even when neither body is dynamic.
class VEK_API RBHeightFieldRoundDetector : public RBMultipleContactCollisionDetector {
public:
    void onInsert() override;

protected:
    RBHeightFieldRoundDetector() = default;

    /// `centre` is in the field's space, and `fieldFrame` places that in the world.
    void handleSphere(const Frame& fieldFrame, const Point& centre, float radius, float dt);

private:
    bool passesOver(const Frame& fieldFrame, const Point& centre, float radius, float dt) const;
    void handleClosestPoint(const Frame& fieldFrame, const Point& closest, const Point& centre, float radius,
                            float dt);
};

} // namespace vek
