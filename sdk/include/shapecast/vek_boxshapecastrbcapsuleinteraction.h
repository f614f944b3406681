/*
 * Sweeps a box against a rigid body's capsule, binding both shape types into the shared convex
 * cast and giving that pairing its own class ID.
 */
#pragma once

#include "rigidbody/vek_rbcapsulegeometry.h"
#include "shapecast/vek_boxshapecastelement.h"
#include "shapecast/vek_convexshapecastrbinteraction.h"

namespace vek {

class VEK_API BoxShapeCastRBCapsuleInteraction
    : public ConvexShapeCastRBInteraction<BoxShapeCastElement, RBCapsuleGeometry> {
    VEK_ITEM(BoxShapeCastRBCapsuleInteraction, ShapeCastInteraction, 11041)
};

} // namespace vek
