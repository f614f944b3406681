/*
 * Sweeps a box against a rigid body's box. The cast comes from the template; `VEK_ITEM` names
 * `ShapeCastInteraction` as parent because the template declares no item.
 */
#pragma once

#include "rigidbody/vek_rbboxgeometry.h"
#include "shapecast/vek_boxshapecastelement.h"
#include "shapecast/vek_convexshapecastrbinteraction.h"

namespace vek {

class VEK_API BoxShapeCastRBBoxInteraction
    : public ConvexShapeCastRBInteraction<BoxShapeCastElement, RBBoxGeometry> {
    VEK_ITEM(BoxShapeCastRBBoxInteraction, ShapeCastInteraction, 11042)
};

} // namespace vek
