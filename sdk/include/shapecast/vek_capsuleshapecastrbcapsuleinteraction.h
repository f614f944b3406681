/*
 * Sweeps a capsule against a rigid body's capsule. The two shapes have separate types:
 * `CapsuleShapeCastElement` is the moving one, `RBCapsuleGeometry` the one that is hit.
 */
#pragma once

#include "rigidbody/vek_rbcapsulegeometry.h"
#include "shapecast/vek_capsuleshapecastelement.h"
#include "shapecast/vek_convexshapecastrbinteraction.h"

namespace vek {

class VEK_API CapsuleShapeCastRBCapsuleInteraction
    : public ConvexShapeCastRBInteraction<CapsuleShapeCastElement, RBCapsuleGeometry> {
    VEK_ITEM(CapsuleShapeCastRBCapsuleInteraction, ShapeCastInteraction, 11031)
};

} // namespace vek
