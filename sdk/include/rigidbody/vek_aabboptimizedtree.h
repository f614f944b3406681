#pragma once

#include "rigidbody/vek_aabboptimizednode.h"
#include "vek_aabb.h"
#include "vek_array.h"
#include "vek_buffer.h"

namespace vek {

class AABBTree;
class AABBTreeNode;
class OBB;
class SerializeInputAdapter;
class SerializeOutputAdapter;

/// The packed form of an `AABBTree`, which queries walk: 16 bytes for each inner node, in preorder.
///
/// Leaves have no boxes, so a query reports a primitive whenever it meets the box of the node above it. A
/// tree over one primitive has no nodes, and reports nothing.
class VEK_API AABBOptimizedTree {
    VEK_ALLOCATED(AABBOptimizedTree)

public:
    /// Links have 15 bits for a number.
    static constexpr unsigned maxPrimitiveCount = 32768;

    /// Bounds the stack that a walk needs. Splitting at the mean stays far below it.
    static constexpr unsigned maxDepth = 1024;

    /// Returns whether to go on to the node's children.
    using WalkCallback = bool (*)(const AABBOptimizedNode* node, void* user);

    /// Packs a tree that has one primitive in each leaf. False, with nothing changed, for any other, and for
    /// one beyond the limits above.
    bool Build(AABBTree* tree);

    unsigned getNodeCount() const { return m_nodes.getCount(); }
    const AABBOptimizedNode* getNodes() const { return m_nodes.getData(); }

    /// What a stored centre or half extent is multiplied by, on each axis, to give a coordinate.
    /// @{
    const Vector& getCentreStep() const { return m_centreDequantization; }
    const Vector& getExtentStep() const { return m_extentDequantization; }
    /// @}

    /// A box that contains the one that the node was packed from.
    AABB dequantizeAABB(const AABBOptimizedNode* node) const {
        const Point centre(node->m_centre[0], node->m_centre[1], node->m_centre[2]);
        const Vector extent(node->m_extent[0], node->m_extent[1], node->m_extent[2]);
        return AABB(centre.multiplyComponentWise(m_centreDequantization),
                    extent.multiplyComponentWise(m_extentDequantization));
    }

    /// Appends the primitives that may meet the box, and returns the array's new count.
    /// @{
    unsigned Collide(const AABB& box, Array<unsigned>& primitives, int* = nullptr) const;
    unsigned Collide(const OBB& box, Array<unsigned>& primitives, int* = nullptr) const;
    /// @}

    /// Visits the nodes in preorder, left before right. False without a callback.
    bool Walk(WalkCallback callback, void* user) const;

    /// Walks in preorder, left before right, through the nodes for which `enters(node)` holds, and calls
    /// `visit(primitive)` for their leaves.
    template <typename Enters, typename Visit>
    void traverse(Enters enters, Visit visit) const;

    void write(SerializeOutputAdapter* out) const;

    /// Fails the adapter and leaves no nodes unless the record is a tree over primitives below
    /// `primitiveCount`.
    void read(SerializeInputAdapter* in, unsigned primitiveCount = maxPrimitiveCount);

private:
    std::uint16_t pack(const AABBTreeNode& source, unsigned& nextIndex);
    bool isSubtree(unsigned link, unsigned depth, unsigned primitiveCount, unsigned& nextIndex) const;

    Buffer<AABBOptimizedNode> m_nodes;
    Vector m_centreDequantization;
    Vector m_extentDequantization;
    Vector m_centreQuantization;
    Vector m_extentQuantization;
};

template <typename Enters, typename Visit>
void AABBOptimizedTree::traverse(Enters enters, Visit visit) const {
    if (m_nodes.isEmpty())
        return;

    const AABBOptimizedNode* const nodes = m_nodes.getData();
    std::uint16_t pending[maxDepth];
    unsigned pendingCount = 0;
    for (unsigned link = 0;;) {
        const unsigned target = AABBOptimizedNode::getTarget(link);
        if (AABBOptimizedNode::isLeaf(link)) {
            visit(target);
        } else if (enters(nodes[target])) {
            pending[pendingCount++] = nodes[target].m_right;
            link = nodes[target].m_left;
            continue;
        }
        if (pendingCount == 0)
            return;
        link = pending[--pendingCount];
    }
}

} // namespace vek
