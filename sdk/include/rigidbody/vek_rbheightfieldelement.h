#pragma once

#include "rigidbody/vek_rbgeometryelement.h"
#include "rigidbody/vek_rbheightfieldgeometry.h"

namespace vek {

/// Puts a height field on a rigid body.
class VEK_API RBHeightFieldElement : public RBGeometryElement<RBHeightFieldGeometry, ElementId::HeightField> {
    VEK_ITEM(RBHeightFieldElement, RBElement, 2033)

public:
    using RBGeometryElement::RBGeometryElement;
};

} // namespace vek
