#pragma once

#include "rigidbody/vek_rbtriangle.h"

namespace vek {

/// A triangle in an `RBTriangleCache`, with ids by which neighbours recognise the features they share.
///
/// Vertices with equal coordinates (-0 and +0 alike) have equal ids, and so have the edges between them.
/// Distinct features may have equal ids too.
class VEK_API RBCachedTriangle {
    VEK_ALLOCATED(RBCachedTriangle)

public:
    RBCachedTriangle() = default;
    explicit RBCachedTriangle(const RBTriangle& triangle) : m_triangle(triangle) {}

    const RBTriangle& getRBTriangle() const { return m_triangle; }

    /// The id of vertex 0, 1 or 2.
    unsigned getVertex(unsigned vertex) const { return m_vertexIds[vertex]; }

    /// The id of an edge. Edge 0 joins vertices 0 and 1, edge 1 vertices 0 and 2, edge 2 vertices 1 and 2.
    unsigned getEdge(unsigned edge) const { return m_edgeIds[edge]; }

    /// Cached triangles compare by their indices.
    /// @{
    bool operator==(const RBCachedTriangle& other) const {
        return m_triangle.getIndex() == other.m_triangle.getIndex();
    }
    bool operator<(const RBCachedTriangle& other) const {
        return m_triangle.getIndex() < other.m_triangle.getIndex();
    }
    bool operator>(const RBCachedTriangle& other) const { return other < *this; }
    /// @}

protected:
    void addRef() { ++m_refCount; }
    void release() { --m_refCount; }
    unsigned getRefCount() const { return m_refCount; }

private:
    friend class RBTriangleCache;

    unsigned m_refCount = 0;
    RBTriangle m_triangle;
    unsigned m_vertexIds[3] = {};
    unsigned m_edgeIds[3] = {};
};

} // namespace vek
