#pragma once

#include "rigidbody/vek_rbcustomtrianglemeshgeometry.h"
#include "rigidbody/vek_rbgeometryelement.h"

namespace vek {

/// Puts any triangle source on a rigid body, bounded by its extent box.
class VEK_API RBCustomTriangleMeshElement
    : public RBGeometryElement<RBCustomTriangleMeshGeometry, ElementId::CustomTriangleMesh> {
    VEK_ITEM(RBCustomTriangleMeshElement, RBElement, 2063)

public:
    using RBGeometryElement::RBGeometryElement;
};

} // namespace vek
