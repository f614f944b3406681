#pragma once

#include "character/vek_characterrbcollisiondetector.h"
#include "rigidbody/vek_gjkcontext.h"
#include "rigidbody/vek_rbvertexhint.h"

namespace vek {

/// Makes a character touch a convex polyhedron: at the ends of each capsule and, unless both of them touch,
/// on every edge near its axis.
class VEK_API CharacterRBConvexPolyhedronDetector : public CharacterRBCollisionDetector {
    VEK_ITEM(CharacterRBConvexPolyhedronDetector, CharacterRBCollisionDetector, 8026)

public:
    void onInteract(float dt) override;
    void onInsert() override;

private:
    void testCapsule(const Capsule& capsule, const Frame& frame);
    Vector findSeparation(const Capsule& capsule, const Frame& frame);
    bool testEnd(const Capsule& capsule, const Frame& frame, const Point& end, float reach);
    void testEdges(const Capsule& capsule, const Frame& frame, float reach, bool overlaps);
    void addContact(const Capsule& capsule, const Point& onAxis, const Direction& normal, float distance);

    RBVertexHint m_support;
};

extern template class VEK_API GjkContext<RBConvexPolyhedronGeometry, CharacterGeometry>;

} // namespace vek
