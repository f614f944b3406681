#pragma once

#include "vek_api.h"

namespace vek {

class AABB;

/// What an `AABBTree` asks about the primitives that it is built over. Axes are 0 for x, 1 for y and 2 for z.
class VEK_API AABBTreeMeshProvider {
public:
    virtual ~AABBTreeMeshProvider() = default;

    virtual unsigned getPolygonCount() const = 0;

    /// Writes a box around the listed primitives.
    virtual void getAABB(unsigned* primitives, unsigned count, AABB& box) const = 0;

    /// Where a primitive lies along an axis.
    virtual float getSplitValue(unsigned primitive, unsigned axis) const = 0;

    /// Where along an axis to divide the listed primitives, which `box` encloses.
    virtual float getSplitValue(unsigned* primitives, unsigned count, const AABB& box,
                                unsigned axis) const = 0;

    virtual bool shouldSubdivide(unsigned* primitives, unsigned count, const AABB& box) const = 0;

    /// An invalid primitive stays out of the tree.
    virtual bool isTriangleValid(unsigned primitive) const = 0;
};

} // namespace vek
