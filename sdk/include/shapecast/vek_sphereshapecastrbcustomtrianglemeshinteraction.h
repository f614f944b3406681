/*
 * Casts a sphere against a custom triangle mesh, through a separate template that takes the cast
 * element's type but no geometry type.
 */
#pragma once

#include "shapecast/vek_convexshapecastrbcustomtrianglemeshinteraction.h"
#include "shapecast/vek_sphereshapecastelement.h"

namespace vek {

class VEK_API SphereShapeCastRBCustomTriangleMeshInteraction
    : public ConvexShapeCastRBCustomTriangleMeshInteraction<SphereShapeCastElement> {
    VEK_ITEM(SphereShapeCastRBCustomTriangleMeshInteraction, ShapeCastInteraction, 11024)
};

} // namespace vek
