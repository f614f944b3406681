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

    /// Calls `visit(primitive)`, from left to right, for the leaves that can be reached through nodes for
    /// which `enters(node)` holds. A node is asked about together with its sibling, before anything below
    /// either.
    template <typename Enters, typename Visit>
    void traverse(const Enters& enters, const Visit& visit) const;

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
void AABBOptimizedTree::traverse(const Enters& enters, const Visit& visit) const {
    const AABBOptimizedNode* const nodes = m_nodes.getData();
    if (!nodes || !enters(nodes[0]))
        return;

    const auto follows = [&](unsigned link) {
        return AABBOptimizedNode::isLeaf(link) || enters(nodes[AABBOptimizedNode::getTarget(link)]);
    };
    std::uint16_t pending[maxDepth];
    unsigned pendingCount = 0;
    for (unsigned link = 0;;) {
        const unsigned target = AABBOptimizedNode::getTarget(link);
        if (AABBOptimizedNode::isLeaf(link)) {
            visit(target);
        } else {
            // With both tests under way at once, a level costs one branch that cannot be predicted, not two.
            const AABBOptimizedNode& node = nodes[target];
            const bool left = follows(node.m_left);
            const bool right = follows(node.m_right);
            if (left) {
                pending[pendingCount] = node.m_right;
                pendingCount += right;
                link = node.m_left;
                continue;
            }
            if (right) {
                link = node.m_right;
                continue;
            }
        }
        if (pendingCount == 0)
            return;
        link = pending[--pendingCount];
    }
}

} // namespace vek
