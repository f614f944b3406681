/*
 * Sweeps a box against a rigid body's convex polyhedron. No cast code is added here, so a change
 * to the template's `forceCast` reaches this pair too.
 */
#pragma once

#include "rigidbody/vek_rbconvexpolyhedrongeometry.h"
#include "shapecast/vek_boxshapecastelement.h"
#include "shapecast/vek_convexshapecastrbinteraction.h"

namespace vek {

class VEK_API BoxShapeCastRBConvexPolyhedronInteraction
    : public ConvexShapeCastRBInteraction<BoxShapeCastElement, RBConvexPolyhedronGeometry> {
    VEK_ITEM(BoxShapeCastRBConvexPolyhedronInteraction, ShapeCastInteraction, 11043)
};

} // namespace vek
