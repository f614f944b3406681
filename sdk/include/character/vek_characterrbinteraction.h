#pragma once

#include "character/vek_characterrbcollisiondetector.h"

namespace vek {

/// Makes the ends of a character's capsules touch any geometry, through its closest points and only once they
/// overlap it. It is for a host to register. Geometry data 1 is 0 at a capsule's first bone and 1 at its
/// second.
class VEK_API CharacterRBInteraction : public CharacterRBCollisionDetector {
    VEK_ITEM(CharacterRBInteraction, CharacterRBCollisionDetector, 8020)

public:
    void onInteract(float dt) override;
};

} // namespace vek
