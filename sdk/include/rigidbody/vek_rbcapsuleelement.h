#pragma once

#include "rigidbody/vek_rbcapsulegeometry.h"
#include "rigidbody/vek_rbgeometryelement.h"

namespace vek {

/// Puts a capsule on a rigid body.
class VEK_API RBCapsuleElement : public RBGeometryElement<RBCapsuleGeometry, ElementId::Capsule> {
    VEK_ITEM(RBCapsuleElement, RBElement, 2050)

public:
    using RBGeometryElement::RBGeometryElement;
};

} // namespace vek
