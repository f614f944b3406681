/*
 * Sweeps a box against a character's capsules; the template supplies `forceCast`, and this class
 * adds only its item identity.
 */
#pragma once

#include "shapecast/vek_boxshapecastelement.h"
#include "shapecast/vek_convexshapecastcharacterinteraction.h"

namespace vek {

class VEK_API BoxShapeCastCharacterInteraction
    : public ConvexShapeCastCharacterInteraction<BoxShapeCastElement> {
    VEK_ITEM(BoxShapeCastCharacterInteraction, ShapeCastInteraction, 11045)
};

} // namespace vek
