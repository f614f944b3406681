/*
 * Sweeps a capsule against a character's capsules, using the same templated `forceCast` as the
 * other convex elements, under its own class ID.
 */
#pragma once

#include "shapecast/vek_capsuleshapecastelement.h"
#include "shapecast/vek_convexshapecastcharacterinteraction.h"

namespace vek {

class VEK_API CapsuleShapeCastCharacterInteraction
    : public ConvexShapeCastCharacterInteraction<CapsuleShapeCastElement> {
    VEK_ITEM(CapsuleShapeCastCharacterInteraction, ShapeCastInteraction, 11035)
};

} // namespace vek
