#pragma once

#include "rigidbody/vek_rbcustomtrianglemeshgeometry.h"

namespace vek {

class ElementInteraction;

/// How far a triangle was from a shape when it was last examined, and how far the two may have moved since.
struct VEK_API TriangleDistance {
    /// 0 when it is not known.
    float distance = 0;
    float movement = 0;
};

/// The triangles near one moving box, held locked in their geometry's cache, with a `T` for each.
///
/// The geometry is asked for an enlarged box, and again only when the box has left that one. The owner calls
/// `clear` before the geometry goes; the destructor releases nothing.
template <typename T>
class VEK_API RBTriangleManager {
    VEK_ALLOCATED(RBTriangleManager)

public:
    struct RBTriangleInstance {
        unsigned index = 0;
        /// In the geometry's cache.
        int slot = 0;
        T data{};
    };

    RBTriangleManager() = default;

    /// A copy serves the same geometry, but holds no triangles.
    /// @{
    RBTriangleManager(const RBTriangleManager& other)
        : m_geometry(other.m_geometry), m_interaction(other.m_interaction) {}
    RBTriangleManager& operator=(const RBTriangleManager& other) {
        if (this != &other) {
            setGeometry(other.m_geometry);
            m_interaction = other.m_interaction;
        }
        return *this;
    }
    /// @}

    /// Releases the triangles of the previous geometry.
    void setGeometry(RBCustomTriangleMeshGeometry* geometry) {
        clear();
        m_geometry = geometry;
    }
    RBCustomTriangleMeshGeometry* getGeometry() const { return m_geometry; }

    void setElementInteraction(ElementInteraction* interaction) { m_interaction = interaction; }

    /// Whether the geometry has changed since the last `collectTriangles`.
    bool isStale() const { return m_geometry->getVersion() != m_versionSeen; }

    /// Makes sure that the triangles which may touch `box`, in the geometry's frame, are held. If the
    /// geometry has to be asked, it is for the box scaled by `factor`. A triangle that stays keeps its data.
    void collectTriangles(const AABB& box, float factor);

    /// The held triangles, in the order of their indices.
    /// @{
    unsigned getTriangleCount() const { return m_held.getCount(); }
    const RBCachedTriangle* getCachedTriangle(unsigned position) const {
        return m_geometry->getTriangleCache().getCachedTriangle(m_held[position].slot);
    }
    T* getData(unsigned position) { return &m_held[position].data; }
    /// @}

    /// Releases every triangle.
    void clear();

    /// Releases spare storage.
    void flush() { m_held.shrink(); }

    /// Starts to bring the records of the held triangles into the cache, ahead of a pass over them.
    void prefetchTriangles() const;

private:
    void updateCache(const Array<RBTriangle>& triangles);

    RBCustomTriangleMeshGeometry* m_geometry = nullptr;
    Array<RBTriangleInstance> m_held;
    AABB m_fetchedBox;
    unsigned m_versionSeen = 0;
    ElementInteraction* m_interaction = nullptr;
};

extern template class RBTriangleManager<TriangleDistance>;
extern template class RBTriangleManager<float>;

} // namespace vek
