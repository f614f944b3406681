/*
 * Binds the convex cast against characters to a sphere element; the template base does the
 * casting.
 */
#pragma once

#include "shapecast/vek_convexshapecastcharacterinteraction.h"
#include "shapecast/vek_sphereshapecastelement.h"

namespace vek {

class VEK_API SphereShapeCastCharacterInteraction
    : public ConvexShapeCastCharacterInteraction<SphereShapeCastElement> {
    // Its parent is given as ShapeCastInteraction, not the template directly above.
    VEK_ITEM(SphereShapeCastCharacterInteraction, ShapeCastInteraction, 11025)
};

} // namespace vek
