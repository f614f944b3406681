#pragma once

#include "character/vek_characterrbcollisiondetector.h"

namespace vek {

/// Makes a character touch a box, with up to four contacts for each capsule: at its ends, at the closest
/// point of its axis, and at the far end of the stretch of its axis over the face that this point lies
/// beyond. So a capsule rests across a narrow box, and a box on capsules that reach out below it, as on the
/// edges of an equal polyhedron.
class VEK_API CharacterRBBoxDetector : public CharacterRBCollisionDetector {
    VEK_ITEM(CharacterRBBoxDetector, CharacterRBCollisionDetector, 8024)

public:
    void onInteract(float dt) override;

private:
    /// Where on a capsule a contact is; the top byte of its hash code. `AxisFar` is the far end of the
    /// stretch of the axis over the face that its closest point lies beyond.
    enum class Site { End = 1, Start = 2, Axis = 3, AxisFar = 4 };

    void testCapsule(const Capsule& capsule, const Frame& frame);
    void testFarEndOverFace(const Capsule& capsule, const Frame& frame, const Point& middle,
                            const Vector& halfAxis, float t);
    void testEnd(const Capsule& capsule, const Frame& frame, Site site, const Point& end);
    void offerContact(const Capsule& capsule, Site site, const Point& point, const Direction& normal,
                      float distance);
};

} // namespace vek
