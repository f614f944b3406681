/*
 * Sweeps a box against a rigid body's sphere. The template arguments are ordered: the cast's
 * element first, then the geometry that it may hit.
 */
#pragma once

#include "rigidbody/vek_rbspheregeometry.h"
#include "shapecast/vek_boxshapecastelement.h"
#include "shapecast/vek_convexshapecastrbinteraction.h"

namespace vek {

class VEK_API BoxShapeCastRBSphereInteraction
    : public ConvexShapeCastRBInteraction<BoxShapeCastElement, RBSphereGeometry> {
    VEK_ITEM(BoxShapeCastRBSphereInteraction, ShapeCastInteraction, 11040)
};

} // namespace vek
