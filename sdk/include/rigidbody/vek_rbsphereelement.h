#pragma once

#include "rigidbody/vek_rbgeometryelement.h"
#include "rigidbody/vek_rbspheregeometry.h"

namespace vek {

/// Puts a sphere on a rigid body.
class VEK_API RBSphereElement : public RBGeometryElement<RBSphereGeometry, ElementId::Sphere> {
    VEK_ITEM(RBSphereElement, RBElement, 2037)

public:
    using RBGeometryElement::RBGeometryElement;
};

} // namespace vek
