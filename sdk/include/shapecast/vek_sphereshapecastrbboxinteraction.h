/*
 * Casts a sphere against a rigid body's box by instantiating the shared convex template, and adds
 * only an item identity.
 */
#pragma once

#include "rigidbody/vek_rbboxgeometry.h"
#include "shapecast/vek_convexshapecastrbinteraction.h"
#include "shapecast/vek_sphereshapecastelement.h"

namespace vek {

class VEK_API SphereShapeCastRBBoxInteraction
    : public ConvexShapeCastRBInteraction<SphereShapeCastElement, RBBoxGeometry> {
    VEK_ITEM(SphereShapeCastRBBoxInteraction, ShapeCastInteraction, 11022)
};

} // namespace vek
