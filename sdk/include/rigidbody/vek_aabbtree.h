#pragma once

#include "rigidbody/vek_aabbtreenode.h"
#include "vek_buffer.h"

namespace vek {

/// A hierarchy of boxes, split top-down, from which an `AABBOptimizedTree` is packed. It is its own root
/// node.
class VEK_API AABBTree : public AABBTreeNode {
public:
    /// Returns whether to go on to the node's children. The root has depth 1.
    using WalkCallback = bool (*)(const AABBTreeNode* node, unsigned depth, void* user);

    AABBTree() = default;
    AABBTree(const AABBTree& other) : AABBTreeNode() { *this = other; }
    AABBTree& operator=(const AABBTree& other);

    /// Builds the tree over the provider's valid primitives. False, with nothing changed, if it has no
    /// primitives at all.
    bool Build(AABBTreeMeshProvider* provider);

    /// Visits the nodes in preorder, left before right, and returns the largest depth visited.
    unsigned Walk(WalkCallback callback, void* user) const;

    /// The valid primitives, in the order of the leaves.
    const unsigned* getIndices() const { return m_indices.getData(); }

    /// The root counts too.
    unsigned getNodesCount() const { return m_nodeCount; }

private:
    Buffer<unsigned> m_indices;
    unsigned m_nodeCount = 0;
    Buffer<AABBTreeNode> m_pool;
};

} // namespace vek
