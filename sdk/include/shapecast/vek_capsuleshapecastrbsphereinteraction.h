/*
 * Sweeps a capsule against a rigid body's sphere, with the cast inherited from the convex template
 * and the item parent given as `ShapeCastInteraction`, not the template.
 */
#pragma once

#include "rigidbody/vek_rbspheregeometry.h"
#include "shapecast/vek_capsuleshapecastelement.h"
#include "shapecast/vek_convexshapecastrbinteraction.h"

namespace vek {

class VEK_API CapsuleShapeCastRBSphereInteraction
    : public ConvexShapeCastRBInteraction<CapsuleShapeCastElement, RBSphereGeometry> {
    VEK_ITEM(CapsuleShapeCastRBSphereInteraction, ShapeCastInteraction, 11030)
};

} // namespace vek
