/*
 * Casts a sphere against a rigid body's convex polyhedron, through the same template as the box
 * and capsule pairs but under its own id.
 */
#pragma once

#include "rigidbody/vek_rbconvexpolyhedrongeometry.h"
#include "shapecast/vek_convexshapecastrbinteraction.h"
#include "shapecast/vek_sphereshapecastelement.h"

namespace vek {

class VEK_API SphereShapeCastRBConvexPolyhedronInteraction
    : public ConvexShapeCastRBInteraction<SphereShapeCastElement, RBConvexPolyhedronGeometry> {
    VEK_ITEM(SphereShapeCastRBConvexPolyhedronInteraction, ShapeCastInteraction, 11023)
};

} // namespace vek
