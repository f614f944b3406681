#pragma once

#include "character/vek_characterrbcollisiondetector.h"

namespace vek {

/// Makes a character touch a box, with up to three contacts for each capsule: at its ends and along its axis.
class VEK_API CharacterRBBoxDetector : public CharacterRBCollisionDetector {
    VEK_ITEM(CharacterRBBoxDetector, CharacterRBCollisionDetector, 8024)

public:
    void onInteract(float dt) override;

private:
    /// Where on a capsule a contact is; the top byte of its hash code.
    enum class Site { End = 1, Start = 2, Axis = 3 };

    void testCapsule(const Capsule& capsule, const Frame& frame);
    void testEnd(const Capsule& capsule, const Frame& frame, Site site, const Point& end);
    void offerContact(const Capsule& capsule, Site site, const Point& point, const Direction& normal,
                      float distance);
};

} // namespace vek
