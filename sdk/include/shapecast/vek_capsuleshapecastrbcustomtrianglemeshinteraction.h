/*
 * Sweeps a capsule against the triangles of a rigid body's mesh. Unlike the convex pairs, it
 * inherits state: a triangle manager, whose geometry `onRemove` clears.
 */
#pragma once

#include "shapecast/vek_capsuleshapecastelement.h"
#include "shapecast/vek_convexshapecastrbcustomtrianglemeshinteraction.h"

namespace vek {

class VEK_API CapsuleShapeCastRBCustomTriangleMeshInteraction
    : public ConvexShapeCastRBCustomTriangleMeshInteraction<CapsuleShapeCastElement> {
    VEK_ITEM(CapsuleShapeCastRBCustomTriangleMeshInteraction, ShapeCastInteraction, 11034)
};

} // namespace vek
