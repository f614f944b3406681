#pragma once

#include "rigidbody/vek_rbheightfieldvertexdetector.h"

#include <cstdint>

namespace vek {

/// Collides the corners of a box, as element 1, with a height field.
///
/// The module treats height fields as meshes. A host that wants this detector instead registers it with
/// `Engine::registerVolatileInteraction`, after inserting the module.
class VEK_API RBBoxHeightFieldDetector : public RBHeightFieldVertexDetector {
    VEK_ITEM(RBBoxHeightFieldDetector, RBHeightFieldVertexDetector, 2067)

public:
    RBBoxHeightFieldDetector() { announce(); }

    void onInteract(float dt) override;

protected:
    /// The corners, as multiples of the half extents.
    static const float signs[8][3];

    /// The edges, as pairs of rows of `signs`.
    static const std::uint8_t edges[12][2];

private:
    bool fitToCreases(Vector& normal, std::span<const Crease> creases) const override;
};

} // namespace vek
