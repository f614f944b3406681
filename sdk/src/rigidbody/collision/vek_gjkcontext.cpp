/*
 * Instantiates GjkContext for a convex polyhedron paired with another polyhedron, a box, a sphere,
 * a capsule's axis or a fixed point.
 */
#include "rigidbody/vek_gjkcontext.h"

namespace vek {

template class GjkContext<RBConvexPolyhedronGeometry, RBConvexPolyhedronGeometry>;
template class GjkContext<RBConvexPolyhedronGeometry, RBBoxGeometry>;
template class GjkContext<RBConvexPolyhedronGeometry, RBSphereGeometry>;
template class GjkContext<RBConvexPolyhedronGeometry, GjkAxis<RBCapsuleGeometry>>;
template class GjkContext<RBConvexPolyhedronGeometry, GjkFixedPoint>;

} // namespace vek
