/*
 * Sweeps a box against the triangles of a rigid body's mesh; the inherited `onRemove` detaches the
 * geometry from the triangle manager that the template holds.
 */
#pragma once

#include "shapecast/vek_boxshapecastelement.h"
#include "shapecast/vek_convexshapecastrbcustomtrianglemeshinteraction.h"

namespace vek {

class VEK_API BoxShapeCastRBCustomTriangleMeshInteraction
    : public ConvexShapeCastRBCustomTriangleMeshInteraction<BoxShapeCastElement> {
    VEK_ITEM(BoxShapeCastRBCustomTriangleMeshInteraction, ShapeCastInteraction, 11044)
};

} // namespace vek
