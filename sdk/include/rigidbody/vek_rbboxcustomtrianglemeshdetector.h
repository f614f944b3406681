#pragma once

#include "rigidbody/vek_rbcustomtrianglemeshcollisiondetector.h"

namespace vek {

/// Collides a triangle source, as element 1, with a box.
///
/// A triangle that is apart from the box gives their closest points, or where the box's face or edge lies
/// flush over the triangle's face, the corners of it that do. One that overlaps it gives a patch of contacts
/// along the axis of least penetration. A box whose deepest part over the triangle has come through the
/// triangle's face in this step, from in front, or that already has a contact along the face's normal, is
/// pushed back out along that normal instead, as off a floor, even if it has passed wholly through. Four
/// contacts with nearly the same normal are kept.
class VEK_API RBBoxCustomTriangleMeshDetector : public RBCustomTriangleMeshCollisionDetector {
    VEK_ITEM(RBBoxCustomTriangleMeshDetector, RBCustomTriangleMeshCollisionDetector, 2069)

public:
    RBBoxCustomTriangleMeshDetector() { announce(); }

    void onInsert() override;
    void onInteract(float dt) override;

protected:
    float getReachAlong(const Vector& axis) const override;

    /// The first axis found to separate a box from a triangle in the box's frame, or else that of the least
    /// penetration. 1 to 3 are the box's axes, 4 is the triangle's normal, and 5 + 3k + i is the box's axis i
    /// crossed with the edge from vertex k + 1 to vertex k + 2. The number is negated if the triangle lies on
    /// the negative side of the box.
    static int findSeparatingAxis(const RBTriangle& triangle, const Vector& halfExtents);

private:
    void testTriangle(const RBTriangle& triangle, float cubeHalfSize);
};

} // namespace vek
