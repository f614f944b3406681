#pragma once

#include "rigidbody/vek_rbboxgeometry.h"
#include "rigidbody/vek_rbgeometryelement.h"

namespace vek {

/// Puts a box on a rigid body.
class VEK_API RBBoxElement : public RBGeometryElement<RBBoxGeometry, ElementId::Box> {
    VEK_ITEM(RBBoxElement, RBElement, 2059)

public:
    using RBGeometryElement::RBGeometryElement;
};

} // namespace vek
