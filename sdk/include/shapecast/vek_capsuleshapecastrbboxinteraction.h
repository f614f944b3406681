/*
 * Sweeps a capsule against a rigid body's box. The class is a named instance of the convex
 * template and holds no state of its own.
 */
#pragma once

#include "rigidbody/vek_rbboxgeometry.h"
#include "shapecast/vek_capsuleshapecastelement.h"
#include "shapecast/vek_convexshapecastrbinteraction.h"

namespace vek {

class VEK_API CapsuleShapeCastRBBoxInteraction
    : public ConvexShapeCastRBInteraction<CapsuleShapeCastElement, RBBoxGeometry> {
    VEK_ITEM(CapsuleShapeCastRBBoxInteraction, ShapeCastInteraction, 11032)
};

} // namespace vek
