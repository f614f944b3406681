/*
 * Casts a sphere against a rigid body's sphere; even this simple pair derives from the general
 * convex template, like the box.
 */
#pragma once

#include "rigidbody/vek_rbspheregeometry.h"
#include "shapecast/vek_convexshapecastrbinteraction.h"
#include "shapecast/vek_sphereshapecastelement.h"

namespace vek {

class VEK_API SphereShapeCastRBSphereInteraction
    : public ConvexShapeCastRBInteraction<SphereShapeCastElement, RBSphereGeometry> {
    VEK_ITEM(SphereShapeCastRBSphereInteraction, ShapeCastInteraction, 11020)
};

} // namespace vek
