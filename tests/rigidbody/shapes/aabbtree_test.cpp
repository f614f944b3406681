/*
 * Builds trees over cubes on a line, packs them into the compact form and queries that with boxes.
 * The Cubes provider supplies boxes, split values and validity, so node counts, links and hits can
 * be worked out from the positions. A packed tree is built from an AABBTree and keeps its last
 * good nodes when a later packing fails.
 */
#include "rigidbody/vek_aabboptimizedtree.h"
#include "rigidbody/vek_aabbtree.h"
#include "rigidbody/vek_aabbtreemeshprovider.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace vek::test {
namespace {

/// Unit cubes along the x axis. Those at negative positions are invalid.
struct Cubes : AABBTreeMeshProvider {
    explicit Cubes(std::vector<float> xs) : positions(std::move(xs)) {}

    unsigned getPolygonCount() const override { return unsigned(positions.size()); }
    void getAABB(unsigned* cubes, unsigned count, AABB& box) const override {
        float low = maxFloat, high = 0;
        for (unsigned i = 0; i < count; ++i) {
            low = std::min(low, positions[cubes[i]]);
            high = std::max(high, positions[cubes[i]]);
        }
        // Positions are centres of cubes one wide, hence the 1 added to the span: cubes at 0 and
        // 10 give a centre of 5 and a half width of 5.5.
        box = AABB({(low + high) / 2, 0, 0}, {(high - low + 1) / 2, 0.5f, 0.5f});
    }
    float getSplitValue(unsigned cube, unsigned axis) const override {
        // The cubes are told apart along x alone; on the other axes they tie.
        return axis == 0 ? positions[cube] : 0;
    }
    float getSplitValue(unsigned*, unsigned, const AABB& box, unsigned axis) const override {
        return box.getOrigin()[axis];
    }
    bool shouldSubdivide(unsigned*, unsigned count, const AABB&) const override { return count > leafSize; }
    bool isTriangleValid(unsigned cube) const override { return positions[cube] >= 0; }

    std::vector<float> positions;
    unsigned leafSize = 1;
};

std::vector<unsigned> collide(const AABBOptimizedTree& tree, float x, float reach) {
    Array<unsigned> found;
    tree.Collide(AABB({x, 0, 0}, {reach, 1, 1}), found);
    return {found.begin(), found.end()};
}

TEST(AABBTree, PacksInPreorderWithTheUpperHalfOnTheLeft) {
    Cubes cubes({0, 10, -1, 90, 100});
    auto original = std::make_unique<AABBTree>();
    ASSERT_TRUE(original->Build(&cubes));
    AABBTree tree = *original;
    // The copy must have nodes of its own, as the original is gone before it is used.
    original.reset();
    // The invalid cube is left out, and four leaves need three inner nodes.
    EXPECT_EQ(tree.getNodesCount(), 7u);

    AABBOptimizedTree packed;
    ASSERT_TRUE(packed.Build(&tree));
    std::vector<unsigned> links;
    EXPECT_TRUE(packed.Walk(
        [](const AABBOptimizedNode* node, void* user) {
            static_cast<std::vector<unsigned>*>(user)->push_back(node->getLeftLink());
            static_cast<std::vector<unsigned>*>(user)->push_back(node->getRightLink());
            return true;
        },
        &links));
    // A link is an index times two, plus one for a cube. The root leads to nodes 1 and 2 (2, 4),
    // node 1 to cubes 4 and 3 (9, 7) and node 2 to cubes 1 and 0 (3, 1).
    EXPECT_EQ(links, (std::vector<unsigned>{2, 4, 9, 7, 3, 1}));

    EXPECT_EQ(collide(packed, 50, 60), (std::vector<unsigned>{4, 3, 1, 0}));
    // The query spans 4 to 6 and touches neither cube, but it meets the box around both.
    EXPECT_EQ(collide(packed, 5, 1), (std::vector<unsigned>{1, 0})) << "Leaves have no boxes of their own.";
    EXPECT_TRUE(collide(packed, 50, 1).empty());
}

TEST(AABBTree, HalvesPrimitivesThatCannotBeToldApart) {
    Cubes cubes(std::vector<float>(8, 3));
    AABBTree tree;
    ASSERT_TRUE(tree.Build(&cubes));
    // No plane separates equal positions, so the set is halved by count: 8, 4, 2, 1, which gives 1
    // + 2 + 4 + 8 nodes.
    EXPECT_EQ(tree.getNodesCount(), 15u);

    std::vector<unsigned> depths;
    const auto refuseSecondNode = [](const AABBTreeNode*, unsigned depth, void* user) {
        auto& seen = *static_cast<std::vector<unsigned>*>(user);
        seen.push_back(depth);
        return seen.size() != 2;
    };
    // Refusing a node skips the 6 nodes below it and not the rest of the walk, so 9 of 15 are
    // seen. The result is the greatest depth reached.
    EXPECT_EQ(tree.Walk(refuseSecondNode, &depths), 4u);
    EXPECT_EQ(depths, (std::vector<unsigned>{1, 2, 2, 3, 4, 4, 3, 4, 4}));
}

TEST(AABBTree, AFailedPackingKeepsTheOldNodes) {
    Cubes cubes({0, 1, 2, 3});
    AABBTree tree;
    AABBOptimizedTree packed;
    ASSERT_TRUE(tree.Build(&cubes) && packed.Build(&tree));

    Cubes none({}), invalid({-1, -1}), coarse({0, 1, 2, 3}), beyondLinks(std::vector<float>(32769, -1));
    coarse.leafSize = 2;
    // Just the two end cubes are valid, so the tree is tiny. The last index, 32768, would need the
    // link 65537, which is beyond 16 bits.
    beyondLinks.positions.front() = beyondLinks.positions.back() = 1;
    EXPECT_FALSE(tree.Build(&none));
    EXPECT_FALSE(packed.Build(nullptr));
    for (Cubes* provider : {&invalid, &coarse, &beyondLinks}) {
        ASSERT_TRUE(tree.Build(provider));
        EXPECT_FALSE(packed.Build(&tree));
    }
    EXPECT_EQ(collide(packed, 0, 10).size(), 4u);
}

} // namespace
} // namespace vek::test
