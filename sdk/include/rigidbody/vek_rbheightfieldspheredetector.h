#pragma once

#include "rigidbody/vek_rbheightfieldrounddetector.h"

namespace vek {

/// Collides a sphere, as element 1, with a height field.
///
/// The module treats height fields as meshes. A host that wants this detector instead registers it with
/// `Engine::registerVolatileInteraction`, after inserting the module.
class VEK_API RBHeightFieldSphereDetector : public RBHeightFieldRoundDetector {
    VEK_ITEM(RBHeightFieldSphereDetector, RBHeightFieldRoundDetector, 2034)

public:
    RBHeightFieldSphereDetector() { announce(); }

    void onInteract(float dt) override;
};

} // namespace vek
