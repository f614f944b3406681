#pragma once

#include "character/vek_characterrbcollisiondetector.h"

namespace vek {

/// Makes a character touch a sphere, with at most one contact for each capsule.
class VEK_API CharacterRBSphereDetector : public CharacterRBCollisionDetector {
    VEK_ITEM(CharacterRBSphereDetector, CharacterRBCollisionDetector, 8023)

public:
    void onInteract(float dt) override;
};

} // namespace vek
