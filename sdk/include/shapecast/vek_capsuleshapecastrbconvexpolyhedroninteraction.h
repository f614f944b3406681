/*
 * Sweeps a capsule against a rigid body's convex polyhedron, through the same templated
 * `forceCast` as the box, capsule and sphere geometries; only the type arguments differ.
 */
#pragma once

#include "rigidbody/vek_rbconvexpolyhedrongeometry.h"
#include "shapecast/vek_capsuleshapecastelement.h"
#include "shapecast/vek_convexshapecastrbinteraction.h"

namespace vek {

class VEK_API CapsuleShapeCastRBConvexPolyhedronInteraction
    : public ConvexShapeCastRBInteraction<CapsuleShapeCastElement, RBConvexPolyhedronGeometry> {
    VEK_ITEM(CapsuleShapeCastRBConvexPolyhedronInteraction, ShapeCastInteraction, 11033)
};

} // namespace vek
