#pragma once

#include "character/vek_characterrbcollisiondetector.h"

namespace vek {

/// Makes the ends of a character's capsules touch a height field. The `CharacterModule` uses the mesh
/// detector instead, but a host may register this one.
class VEK_API CharacterRBHeightFieldDetector : public CharacterRBCollisionDetector {
    VEK_ITEM(CharacterRBHeightFieldDetector, CharacterRBCollisionDetector, 8027)

public:
    void onInteract(float dt) override;
};

} // namespace vek
