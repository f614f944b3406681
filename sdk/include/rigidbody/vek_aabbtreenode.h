#pragma once

#include "vek_aabb.h"

namespace vek {

class AABBTreeMeshProvider;

/// A node of an `AABBTree`. The tree owns the node's children and its list of primitives.
class VEK_API AABBTreeNode {
    VEK_ALLOCATED(AABBTreeNode)

public:
    /// What the nodes share while a tree is being built.
    struct BuildSettings {
        AABBTreeMeshProvider* provider = nullptr;
        AABBTreeNode* pool = nullptr;
        unsigned nextFreeSlot = 0;
    };

    const AABB& getAABB() const { return m_box; }

    /// The left child has the primitives above the split value.
    const AABBTreeNode* getLeft() const { return m_left; }
    const AABBTreeNode* getRight() const { return m_right; }
    bool isLeafNode() const { return !m_left; }

    /// The numbers of all primitives below this node.
    const unsigned* getPrimitives() const { return m_primitives; }
    unsigned getPrimitivesSize() const { return m_primitiveCount; }

    /// The size in bytes of a primitive's number.
    unsigned getNodeSize() const { return sizeof(*m_primitives); }

protected:
    /// Bounds and subdivides this node and all that come of it.
    void buildHierarchy(BuildSettings* settings);

    /// Gives the node two children, unless it is to stay a leaf. False without a provider.
    bool Subdivide(BuildSettings* settings);

    /// Moves the primitives above the split value to the front and returns their number.
    unsigned Split(unsigned axis, BuildSettings* settings);

private:
    friend class AABBTree;

    AABB m_box;
    AABBTreeNode* m_left = nullptr;
    AABBTreeNode* m_right = nullptr;
    unsigned* m_primitives = nullptr;
    unsigned m_primitiveCount = 0;
};

} // namespace vek
