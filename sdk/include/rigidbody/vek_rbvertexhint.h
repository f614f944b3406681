#pragma once

#include "rigidbody/vek_rbconvexpolyhedrongeometry.h"

namespace vek {

/// The vertex of a polyhedron from which the next convex query starts; at first, vertex 0. It is an index, so
/// it stays safe when the polyhedron is reloaded or replaced.
class RBVertexHint {
public:
    using Support = RBConvexPolyhedronGeometry::Support;

    Support get(const RBConvexPolyhedronGeometry& polyhedron) const {
        return polyhedron.getVertex(m_index < polyhedron.getVertexCount() ? m_index : 0);
    }

    void set(const RBConvexPolyhedronGeometry& polyhedron, const Support& support) {
        m_index = polyhedron.getVertexIndex(support.vertex);
    }

    void reset() { m_index = 0; }

private:
    unsigned m_index = 0;
};

} // namespace vek
