/*
 * Builds a bounding-box tree over the valid triangles of a mesh, and copies and walks it. Build()
 * allocates one array of triangle indices and one pool of nodes; each node then refers to a range
 * of that array and to child slots in that pool. The tree object is itself the root node, so
 * copying it has to redirect its own pointers as well as those in the pool.
 */
#include "rigidbody/vek_aabbtree.h"

#include "rigidbody/vek_aabbtreemeshprovider.h"

#include <algorithm>
#include <utility>

namespace vek {
namespace {

// A tie for the longest goes to x if x is part of it, otherwise to z: (1, 2, 2) gives 2.
unsigned longestAxis(const Vector& extent) {
    if (extent.getY() > extent.getX() && extent.getY() > extent.getZ())
        return 1;
    return extent.getZ() > extent.getX() ? 2 : 0;
}

// Returns the deepest level reached. A callback that returns false only prunes what is below its
// node; siblings are still visited.
unsigned walk(const AABBTreeNode& node, unsigned depth, AABBTree::WalkCallback callback, void* user) {
    if ((callback && !callback(&node, depth, user)) || node.isLeafNode())
        return depth;
    const unsigned leftDepth = walk(*node.getLeft(), depth + 1, callback, user);
    return std::max(leftDepth, walk(*node.getRight(), depth + 1, callback, user));
}

/// The place in `copy` of what `pointer` points to in `original`.
template <typename T>
T* relocate(const T* pointer, const Buffer<T>& original, Buffer<T>& copy) {
    return pointer ? copy.getData() + (pointer - original.getData()) : nullptr;
}

} // namespace

void AABBTreeNode::buildHierarchy(BuildSettings* settings) {
    // Only left children cost recursion, since the loop follows the right ones. The box must be
    // set before Subdivide(), which reads it to choose the axis.
    for (AABBTreeNode* node = this; node; node = node->m_right) {
        settings->provider->getAABB(node->m_primitives, node->m_primitiveCount, node->m_box);
        node->Subdivide(settings);
        if (node->m_left)
            node->m_left->buildHierarchy(settings);
    }
}

bool AABBTreeNode::Subdivide(BuildSettings* settings) {
    if (!settings->provider)
        return false;
    if (m_primitiveCount < 2 || !settings->provider->shouldSubdivide(m_primitives, m_primitiveCount, m_box))
        return true;

    unsigned leftCount = Split(longestAxis(m_box.getExtent()), settings);
    // If all primitives land on one side, the range is halved by position, 5 into 2 and 3. So
    // neither child is ever empty, which ends the recursion and bounds the number of nodes.
    if (leftCount == 0 || leftCount == m_primitiveCount)
        leftCount = m_primitiveCount / 2;

    m_left = &settings->pool[settings->nextFreeSlot++];
    m_left->m_primitives = m_primitives;
    m_left->m_primitiveCount = leftCount;
    m_right = &settings->pool[settings->nextFreeSlot++];
    m_right->m_primitives = m_primitives + leftCount;
    m_right->m_primitiveCount = m_primitiveCount - leftCount;
    return true;
}

// Moves the primitives above the split value to the front, in place, and returns their number.
// Values 1, 5, 2, 7 split at 4 become 5, 7, 2, 1 and give 2.
unsigned AABBTreeNode::Split(unsigned axis, BuildSettings* settings) {
    const AABBTreeMeshProvider& provider = *settings->provider;
    const float splitValue = provider.getSplitValue(m_primitives, m_primitiveCount, m_box, axis);

    // Not std::partition, whose order differs between standard libraries and would show in snapshots.
    unsigned aboveCount = 0;
    for (unsigned i = 0; i < m_primitiveCount; ++i) {
        if (provider.getSplitValue(m_primitives[i], axis) > splitValue)
            std::swap(m_primitives[i], m_primitives[aboveCount++]);
    }
    return aboveCount;
}

AABBTree& AABBTree::operator=(const AABBTree& other) {
    if (this == &other)
        return *this;
    AABBTreeNode::operator=(other);
    m_indices = other.m_indices;
    m_nodeCount = other.m_nodeCount;
    m_pool = other.m_pool;

    // The copied pointers still lead into the other tree's buffers, so this has to run after both
    // buffers were copied.
    const auto relink = [&](AABBTreeNode& node) {
        node.m_left = relocate(node.m_left, other.m_pool, m_pool);
        node.m_right = relocate(node.m_right, other.m_pool, m_pool);
        node.m_primitives = relocate(node.m_primitives, other.m_indices, m_indices);
    };
    relink(*this);
    std::for_each(m_pool.begin(), m_pool.end(), relink);
    return *this;
}

bool AABBTree::Build(AABBTreeMeshProvider* provider) {
    const unsigned polygonCount = provider ? provider->getPolygonCount() : 0;
    if (polygonCount == 0)
        return false;

    AABBTreeNode::operator=(AABBTreeNode());
    m_indices = Buffer<unsigned>(polygonCount, "AABBTreeBuildIndices");
    m_primitives = m_indices.getData();
    for (unsigned primitive = 0; primitive < polygonCount; ++primitive) {
        if (provider->isTriangleValid(primitive))
            m_indices[m_primitiveCount++] = primitive;
    }

    // Slot 0 stands for the root, so the next free slot is also the number of nodes.
    m_pool = Buffer<AABBTreeNode>(2 * m_primitiveCount + 1, "AABBTreeNode");
    // No leaf is empty, so n primitives make at most 2n - 1 nodes: 3 primitives use at most slots
    // 1 to 4 of 7.
    BuildSettings settings{provider, m_pool.getData(), 1};
    buildHierarchy(&settings);
    m_nodeCount = settings.nextFreeSlot;
    return true;
}

// The root is level 1. Without a callback nothing is pruned, so the result is the depth of the
// whole tree.
unsigned AABBTree::Walk(WalkCallback callback, void* user) const {
    return walk(*this, 1, callback, user);
}

} // namespace vek
