/*
 * Packs a finished AABBTree into a flat array of small nodes with 16-bit centres, extents and
 * links, and queries, stores and reloads it. Build measures the tree, derives a scale per axis and
 * lets pack number the inner nodes in preorder. Leaves have no node: an odd link 2p + 1 names
 * primitive p, an even link 2i names node i. Extents are padded so that rounding does not shrink a
 * box, which could lose a collision. read keeps the nodes only if isSubtree finds the numbering
 * that pack produces.
 */
#include "rigidbody/vek_aabboptimizedtree.h"

#include "rigidbody/vek_aabbtree.h"
#include "serialize/vek_serializeinputadapter.h"
#include "serialize/vek_serializeoutputadapter.h"
#include "vek_nodeprobes.h"

#include <algorithm>
#include <limits>

namespace vek {
namespace {

constexpr const char* nodeAllocationType = "AABBOptimizedNode";

/// What the largest centre and the largest half extent are stored as.
constexpr float quantizedRange = 32767;

/// Steps added to every stored half extent, which make up for its truncation and for rounding.
constexpr int extentPadding = 2;

struct TreeSurvey {
    static constexpr float tiny = std::numeric_limits<float>::min();

    Vector largestCentre{tiny, tiny, tiny};
    Vector largestExtent{tiny, tiny, tiny};
    unsigned largestPrimitive = 0;

    // Returning false just past maxDepth keeps the walk from going deeper, but it has then reached
    // a depth that Build rejects.
    static bool include(const AABBTreeNode* node, unsigned depth, void* user) {
        TreeSurvey& survey = *static_cast<TreeSurvey*>(user);
        const AABB& box = node->getAABB();
        for (int axis = 0; axis < 3; ++axis) {
            survey.largestCentre[axis] =
                std::max(survey.largestCentre[axis], std::abs(box.getOrigin()[axis]));
            survey.largestExtent[axis] = std::max(survey.largestExtent[axis], box.getExtent()[axis]);
        }
        survey.largestPrimitive = std::max(survey.largestPrimitive, node->getPrimitives()[0]);
        return depth <= AABBOptimizedTree::maxDepth;
    }
};

/// `numerator` over each component, and 0 where that vanishes.
Vector divide(float numerator, const Vector& denominators) {
    Vector quotients;
    for (int axis = 0; axis < 3; ++axis)
        quotients[axis] = denominators[axis] > epsilon ? numerator / denominators[axis] : 0;
    return quotients;
}

/// What every half extent grows by. Truncation moves a centre by up to a step of its own, which far from the
/// origin is much more than a step of the extents. A flat box has no other slack, so this also covers the
/// rounding of the centre, and is never so small that it vanishes in `divide`.
Vector centreErrorOf(const Vector& centreStep) {
    constexpr float stepsWithRounding = 1.02f;
    Vector error;
    for (int axis = 0; axis < 3; ++axis)
        error[axis] = centreStep[axis] > 0 ? std::max(stepsWithRounding * centreStep[axis], 2 * epsilon) : 0;
    return error;
}

// Cuts towards zero, 12.9 to 12 and -12.9 to -12. The clamp keeps a product that rounding lifts
// just above 32767 within std::int16_t.
int truncate(float scaled) {
    return static_cast<int>(clamp(scaled, -quantizedRange, quantizedRange));
}

// The hits are appended to what the array already holds, and the result is the array's whole
// length: two old entries and three hits give 5.
template <typename Box>
unsigned collide(const AABBOptimizedTree& tree, const Box& box, Array<unsigned>& primitives) {
    tree.traverse(makeProbe(tree, box), [&](unsigned primitive) { primitives.append(primitive); });
    return primitives.getCount();
}

void walk(const AABBOptimizedNode* nodes, unsigned link, AABBOptimizedTree::WalkCallback callback,
          void* user) {
    if (AABBOptimizedNode::isLeaf(link))
        return;
    // A callback that returns false skips the subtrees of this node, not the rest of the walk.
    if (const AABBOptimizedNode& node = nodes[AABBOptimizedNode::getTarget(link)]; callback(&node, user)) {
        walk(nodes, node.getLeftLink(), callback, user);
        walk(nodes, node.getRightLink(), callback, user);
    }
}

} // namespace

bool AABBOptimizedTree::Build(AABBTree* tree) {
    const unsigned leafCount = tree ? tree->getPrimitivesSize() : 0;
    // A null tree counts as one without leaves. A full binary tree with n leaves has 2n - 1 nodes,
    // n - 1 of them inner, which is the size m_nodes gets below.
    if (leafCount == 0 || tree->getNodesCount() != 2 * leafCount - 1)
        return false;

    TreeSurvey survey;
    // Tested before any member changes, so a refused tree leaves the present content alone. The
    // limit on primitives keeps the link 2p + 1 within 16 bits.
    if (tree->Walk(&TreeSurvey::include, &survey) > maxDepth || survey.largestPrimitive >= maxPrimitiveCount)
        return false;

    // A largest centre of 100 gives a scale of 327.67 and a step of about 0.00305. The extent
    // scale has to come second, because its range includes the centre error, which depends on that
    // step and which pack adds to the extents.
    m_centreQuantization = divide(quantizedRange, survey.largestCentre);
    m_centreDequantization = divide(1, m_centreQuantization);
    m_extentQuantization =
        divide(quantizedRange, survey.largestExtent + centreErrorOf(m_centreDequantization));
    m_extentDequantization = divide(1, m_extentQuantization);

    m_nodes = Buffer<AABBOptimizedNode>(leafCount - 1, nodeAllocationType);
    unsigned nextIndex = 0;
    pack(*tree, nextIndex);
    return true;
}

/// Stores the subtree under `source` and returns the link to it.
std::uint16_t AABBOptimizedTree::pack(const AABBTreeNode& source, unsigned& nextIndex) {
    if (source.isLeafNode())
        return static_cast<std::uint16_t>(2 * source.getPrimitives()[0] + 1);

    // The index is taken before the children are packed: the root gets 0, an inner left child 1,
    // and an inner right child the first number after the whole left subtree. isSubtree relies on
    // this order.
    const unsigned index = nextIndex++;
    AABBOptimizedNode& node = m_nodes[index];
    const Point& centre = source.getAABB().getOrigin();
    const Vector extent = source.getAABB().getExtent() + centreErrorOf(m_centreDequantization);
    for (int axis = 0; axis < 3; ++axis) {
        node.m_centre[axis] = static_cast<std::int16_t>(truncate(centre[axis] * m_centreQuantization[axis]));
        // The sum reaches at most 32767 + 2 = 32769, which fits std::uint16_t but would not fit
        // the signed type of the centre.
        node.m_extent[axis] =
            static_cast<std::uint16_t>(truncate(extent[axis] * m_extentQuantization[axis]) + extentPadding);
    }
    node.m_left = pack(*source.getLeft(), nextIndex);
    node.m_right = pack(*source.getRight(), nextIndex);
    return static_cast<std::uint16_t>(2 * index);
}

unsigned AABBOptimizedTree::Collide(const AABB& box, Array<unsigned>& primitives, int*) const {
    return collide(*this, box, primitives);
}

unsigned AABBOptimizedTree::Collide(const OBB& box, Array<unsigned>& primitives, int*) const {
    return collide(*this, box, primitives);
}

bool AABBOptimizedTree::Walk(WalkCallback callback, void* user) const {
    if (!callback)
        return false;
    // Link 0 is the root, node 0, which does not exist in a tree of a single primitive.
    if (!m_nodes.isEmpty())
        walk(m_nodes.getData(), 0, callback, user);
    return true;
}

// read takes the fields in this same order and width, so the two must change together.
void AABBOptimizedTree::write(SerializeOutputAdapter* out) const {
    out->writeVector(m_centreDequantization);
    out->writeVector(m_extentDequantization);
    out->writeVector(m_centreQuantization);
    out->writeVector(m_extentQuantization);
    out->writeUInt32(m_nodes.getCount());
    for (const AABBOptimizedNode& node : m_nodes) {
        for (const std::int16_t centre : node.m_centre)
            out->writeInt16(centre);
        for (const std::uint16_t extent : node.m_extent)
            out->writeUInt16(extent);
        out->writeUInt16(node.m_left);
        out->writeUInt16(node.m_right);
    }
}

void AABBOptimizedTree::read(SerializeInputAdapter* in, unsigned primitiveCount) {
    in->readVector(m_centreDequantization);
    in->readVector(m_extentDequantization);
    in->readVector(m_centreQuantization);
    in->readVector(m_extentQuantization);
    const unsigned nodeCount = in->readCount(sizeof(AABBOptimizedNode));
    m_nodes = Buffer<AABBOptimizedNode>(in->expect(nodeCount < maxPrimitiveCount) ? nodeCount : 0,
                                        nodeAllocationType);
    for (AABBOptimizedNode& node : m_nodes) {
        for (std::int16_t& centre : node.m_centre)
            centre = in->readInt16();
        for (std::uint16_t& extent : node.m_extent)
            extent = in->readUInt16();
        node.m_left = in->readUInt16();
        node.m_right = in->readUInt16();
    }

    unsigned nextIndex = 0;
    // Without nodes nextIndex stays 0 and matches the count. Otherwise the two must be equal so
    // that no stored node lies outside the tree. A failure resets the whole object, scales
    // included.
    const bool isTree = m_nodes.isEmpty() || isSubtree(0, 1, primitiveCount, nextIndex);
    if (!in->expect(isTree && nextIndex == m_nodes.getCount()))
        *this = AABBOptimizedTree();
}

/// Whether `link` leads to a subtree as `pack` stores it: numbering in preorder rules out cycles and sharing.
bool AABBOptimizedTree::isSubtree(unsigned link, unsigned depth, unsigned primitiveCount,
                                  unsigned& nextIndex) const {
    const unsigned target = AABBOptimizedNode::getTarget(link);
    if (AABBOptimizedNode::isLeaf(link))
        return target < primitiveCount;
    // A root whose left link is 0 fails here, as target 0 is not the expected 1. The bounds test
    // must precede the use of m_nodes[target] below. An inner node at maxDepth is refused because
    // its children would lie one level deeper.
    if (target != nextIndex++ || target >= m_nodes.getCount() || depth >= maxDepth)
        return false;
    return isSubtree(m_nodes[target].m_left, depth + 1, primitiveCount, nextIndex) &&
           isSubtree(m_nodes[target].m_right, depth + 1, primitiveCount, nextIndex);
}

} // namespace vek
