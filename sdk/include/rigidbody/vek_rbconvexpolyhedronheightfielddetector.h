#pragma once

#include "rigidbody/vek_rbheightfieldvertexdetector.h"

namespace vek {

/// Collides the vertices of a convex polyhedron, as element 1, with a height field.
///
/// The module treats height fields as meshes. A host that wants this detector instead registers it with
/// `Engine::registerVolatileInteraction`, after inserting the module.
class VEK_API RBConvexPolyhedronHeightFieldDetector : public RBHeightFieldVertexDetector {
    VEK_ITEM(RBConvexPolyhedronHeightFieldDetector, RBHeightFieldVertexDetector, 2030)

public:
    RBConvexPolyhedronHeightFieldDetector() { announce(); }

    void onInteract(float dt) override;
};

} // namespace vek
