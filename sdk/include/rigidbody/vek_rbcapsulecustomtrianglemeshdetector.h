#pragma once

#include "rigidbody/vek_rbcustomtrianglemeshcollisiondetector.h"

namespace vek {

/// Collides a mesh or a height field with a capsule, which comes to rest on it without a gap.
///
/// A capsule that lies flush over a triangle's face touches it at the ends of the part of its axis that lies
/// over the triangle; otherwise each triangle gives the closest points. Two contacts with nearly the same
/// normal are kept.
class VEK_API RBCapsuleCustomTriangleMeshDetector : public RBCustomTriangleMeshCollisionDetector {
    VEK_ITEM(RBCapsuleCustomTriangleMeshDetector, RBCustomTriangleMeshCollisionDetector, 2057)

public:
    RBCapsuleCustomTriangleMeshDetector() { announce(); }

    void onInsert() override;
    void onInteract(float dt) override;

protected:
    float getReachAlong(const Vector& axis) const override;

private:
    void testTriangle(const RBTriangle& triangle, const LineSegment& axis, float radius);
    bool reportFootprint(const RBTriangle& triangle, const LineSegment& axis, const Point& nearest,
                         float radius, const Direction& normal, float distance);
};

} // namespace vek
