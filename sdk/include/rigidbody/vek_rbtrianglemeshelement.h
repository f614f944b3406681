#pragma once

#include "rigidbody/vek_rbcustomtrianglemeshelement.h"
#include "rigidbody/vek_rbtrianglemeshgeometry.h"

namespace vek {

/// Puts an indexed triangle mesh on a rigid body, bounded by its oriented box.
class VEK_API RBTriangleMeshElement
    : public RBGeometryElement<RBTriangleMeshGeometry, ElementId::TriangleMesh, RBCustomTriangleMeshElement> {
    VEK_ITEM(RBTriangleMeshElement, RBCustomTriangleMeshElement, 2046)

public:
    using RBGeometryElement::RBGeometryElement;
};

} // namespace vek
