#pragma once

#include "character/vek_characterrbcollisiondetector.h"

namespace vek {

/// Makes a character touch a capsule, with at most one contact for each of its own, and none where the axes
/// cross. A short limb rocks on a very thick capsule as it does on a large sphere.
class VEK_API CharacterRBCapsuleDetector : public CharacterRBCollisionDetector {
    VEK_ITEM(CharacterRBCapsuleDetector, CharacterRBCollisionDetector, 8025)

public:
    void onInteract(float dt) override;
};

} // namespace vek
