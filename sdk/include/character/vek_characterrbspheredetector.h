#pragma once

#include "character/vek_characterrbcollisiondetector.h"

namespace vek {

/// Makes a character touch a sphere, with at most one contact for each capsule.
///
/// Where the sphere is nearly flat for a short capsule, that contact alternates between the capsule's ends.
/// The limb then rocks and keeps its character awake, so a ground is better made of boxes or triangles.
class VEK_API CharacterRBSphereDetector : public CharacterRBCollisionDetector {
    VEK_ITEM(CharacterRBSphereDetector, CharacterRBCollisionDetector, 8023)

public:
    void onInteract(float dt) override;
};

} // namespace vek
