#pragma once

#include "vek_memorymanager.h"

#include <cstdint>

namespace vek {

/// An inner node of an `AABBOptimizedTree`: a quantized box and two links.
///
/// A link is a number shifted left by one: a primitive's if the lowest bit is set, otherwise a node's.
class VEK_API AABBOptimizedNode {
    VEK_ALLOCATED(AABBOptimizedNode)

public:
    unsigned getLeftLink() const { return m_left; }
    unsigned getRightLink() const { return m_right; }
    static bool isLeaf(unsigned link) { return (link & 1) != 0; }
    static unsigned getTarget(unsigned link) { return link >> 1; }

    bool isLeftLeaf() const { return isLeaf(m_left); }
    bool isRightLeaf() const { return isLeaf(m_right); }

    /// The primitive of the left and of the right link, if that is a leaf.
    /// @{
    unsigned getPrimitive1() const { return getTarget(m_left); }
    unsigned getPrimitive2() const { return getTarget(m_right); }
    /// @}

private:
    friend class AABBOptimizedTree;

    // Queries load a node as a whole, and rely on this order.
    std::int16_t m_centre[3] = {};
    std::uint16_t m_extent[3] = {};
    std::uint16_t m_left = 0;
    std::uint16_t m_right = 0;
};

static_assert(sizeof(AABBOptimizedNode) == 16);

} // namespace vek
