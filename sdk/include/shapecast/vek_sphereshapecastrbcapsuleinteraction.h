/*
 * Casts a sphere against a rigid body's capsule; the template takes the cast element's type first
 * and the body's geometry second.
 */
#pragma once

#include "rigidbody/vek_rbcapsulegeometry.h"
#include "shapecast/vek_convexshapecastrbinteraction.h"
#include "shapecast/vek_sphereshapecastelement.h"

namespace vek {

class VEK_API SphereShapeCastRBCapsuleInteraction
    : public ConvexShapeCastRBInteraction<SphereShapeCastElement, RBCapsuleGeometry> {
    VEK_ITEM(SphereShapeCastRBCapsuleInteraction, ShapeCastInteraction, 11021)
};

} // namespace vek
