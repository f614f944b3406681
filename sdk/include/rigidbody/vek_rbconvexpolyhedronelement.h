#pragma once

#include "rigidbody/vek_rbconvexpolyhedrongeometry.h"
#include "rigidbody/vek_rbgeometryelement.h"

namespace vek {

/// Puts a convex polyhedron on a rigid body.
class VEK_API RBConvexPolyhedronElement
    : public RBGeometryElement<RBConvexPolyhedronGeometry, ElementId::ConvexPolyhedron> {
    VEK_ITEM(RBConvexPolyhedronElement, RBElement, 2029)

public:
    using RBGeometryElement::RBGeometryElement;
};

} // namespace vek
