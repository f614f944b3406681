#pragma once

#include "rigidbody/vek_rbgeometry.h"
#include "rigidbody/vek_rbtrianglecache.h"
#include "vek_aabb.h"
#include "vek_frame.h"
#include "vek_obb.h"

namespace vek {

/// The base of every geometry whose surface is a set of triangles.
///
/// A host's own mesh overrides `collectTriangles`, and calls `setExtent` whenever its triangles have changed.
class VEK_API RBCustomTriangleMeshGeometry : public RBGeometry {
    VEK_ABSTRACT_ITEM(RBCustomTriangleMeshGeometry, RBGeometry, 2062)

public:
    RBCustomTriangleMeshGeometry();

    /// Appends every triangle that may touch `box`, which is in the geometry's frame; more are allowed. Each
    /// has an index of its own, which it keeps until the version changes. The last two arguments are whatever
    /// a query was given, or null. An override must not call the queries below.
    virtual void collectTriangles(const AABB& box, Array<RBTriangle>* triangles, int* data,
                                  ElementInteraction* interaction) const = 0;

    virtual bool hasTriangleMaterials() const { return false; }

    /// Null when the element's material applies.
    virtual RBMaterial* getTriangleMaterial(unsigned /*index*/) const { return nullptr; }

    /// Hits come in the order of collection. True when `fractions` is not empty afterwards.
    bool getLineIntersections(const Point& from, const Point& to, Array<float>* fractions,
                              Array<Direction>* normals, int* data, Array<int>* indices,
                              Array<int>* extraData) const override;

    /// Examines every triangle; the origin if there is none. No point is inside, and no extra data is
    /// reported.
    Point getClosestPoint(const Point& point, bool* inside, Direction* normal, int*, int* index, int*,
                          ElementInteraction* interaction) const override;

    /// Sets the box that encloses all triangles and changes the version, even if the box is the same.
    /// @{
    void setExtent(const AABB& box);
    void setExtent(float minX, float maxX, float minY, float maxY, float minZ, float maxZ);
    /// @}
    const AABB& getAABB() const { return m_extent; }

    /// The box, in the parent space of `frame`, around the extent box placed there.
    AABB getBoundsAt(const Frame& frame) const { return frame.transformToParent(m_extent).getAABB(); }

    /// How far from the geometry's origin, along any axis, the library's meshes take a vertex and its height
    /// fields a height: they refuse to load one beyond it, or one that is not finite. Within it, the squared
    /// length of the cross product of two edges, which a triangle's normal needs, stays within single
    /// precision, as do the boxes and trees around the triangles, so that whatever loads leaves the queries
    /// of every triangle sound.
    static constexpr float coordinateLimit = 0x1p30f;

    RBTriangleCache& getTriangleCache() { return m_triangleCache; }
    const RBTriangleCache& getTriangleCache() const { return m_triangleCache; }

    void serialize(SerializeOutputAdapter* out) override;
    void serialize(SerializeInputAdapter* in) override;

private:
    void publishTriangles() const;

    AABB m_extent;
    RBTriangleCache m_triangleCache;
};

} // namespace vek
