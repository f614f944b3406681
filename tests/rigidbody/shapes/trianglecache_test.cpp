/*
 * Tests the cache that gives triangles a slot, counts the references to it and keeps released
 * triangles for a while. Triangles are inserted by index, released by slot, and evicted when
 * optimize() is called, so the tests interleave these three calls and watch slots, counts and
 * allocations. The first test covers the validity rule for the triangles themselves.
 */
#include "rigidbody/vek_rbtrianglecache.h"
#include "support/counting_allocator.h"
#include "support/math_checks.h"

#include <map>
#include <vector>

namespace vek::test {
namespace {

// The height changes the corners but not the index, which is what the cache recognises a triangle
// by.
RBTriangle triangleAt(int index, float height = 0) {
    return {{0, height, 0}, {0, height, 1}, {1, height, 0}, index, 0, nullptr};
}

TEST(RBTriangle, IsInvalidWithAVanishingEdgeOrParallelEdges) {
    const float side = 0x1p-12f; // Two of these at right angles span an edge whose square is epsilon.
    // The edge (side, side, 0) has the square 2 * 2^-24 = 2^-23, float epsilon, and just passes.
    // (side, 0, 0) has half of that and fails.
    EXPECT_TRUE(RBTriangle::isValid({0, 0, 0}, {side, side, 0}, {0, 0, 0.01f}));
    EXPECT_FALSE(RBTriangle::isValid({0, 0, 0}, {side, 0, 0}, {0, 0, 0.01f}));
    // Edges about 0.17° apart pass, edges about 0.06° apart do not.
    EXPECT_TRUE(RBTriangle::isValid({0, 0, 0}, {1, 0.003f, 0}, {2, 0, 0}));
    EXPECT_FALSE(RBTriangle::isValid({0, 0, 0}, {1, 0.001f, 0}, {2, 0, 0}));
}

TEST(TriangleCache, InsertingAgainKeepsTheSlotAndRefreshesTheTriangle) {
    RBTriangleCache cache;
    const int slot = cache.insertTriangle(triangleAt(-7));
    EXPECT_EQ(cache.insertTriangle(triangleAt(-7, 2)), slot);
    EXPECT_EQ(cache.getRefCount(slot), 2u);

    const RBCachedTriangle& cached = *cache.getCachedTriangle(slot);
    EXPECT_EQ(cached.getRBTriangle().getTriangle().getVertex(0), Point(0, 2, 0));
    constexpr unsigned one = 0x3F800000, two = 0x40000000;
    // An id is the sum of the coordinates' bit patterns, weighted 1, 2 and 3 and wrapped to 32
    // bits. For (0, 2, 1) that is 2 * 0x40000000 + 3 * 0x3F800000 = 0x3E800000. An edge's id is
    // the sum of its ends' ids, so their order does not matter.
    const unsigned ids[] = {2 * two, 2 * two + 3 * one, one + 2 * two};
    for (unsigned i = 0; i < 3; ++i)
        EXPECT_EQ(cached.getVertex(i), ids[i]);
    EXPECT_EQ(cached.getEdge(0), ids[0] + ids[1]);
    EXPECT_EQ(cached.getEdge(1), ids[0] + ids[2]);
    EXPECT_EQ(cached.getEdge(2), ids[1] + ids[2]);
}

TEST(TriangleCache, VerticesEqualAsNumbersHaveOneId) {
    RBTriangleCache cache;
    const RBCachedTriangle& positive = *cache.getCachedTriangle(cache.insertTriangle(triangleAt(1, 0.0f)));
    // The bits of -0.0f are 0x80000000, so without special care the ids of vertices 1 and 2 would
    // differ from those above.
    const RBCachedTriangle& negative = *cache.getCachedTriangle(
        cache.insertTriangle({{-0.0f, -0.0f, -0.0f}, {-0.0f, -0.0f, 1}, {1, -0.0f, -0.0f}, 2, 0, nullptr}));
    for (unsigned i = 0; i < 3; ++i) {
        EXPECT_EQ(positive.getVertex(i), negative.getVertex(i));
        EXPECT_EQ(positive.getEdge(i), negative.getEdge(i));
    }
}

TEST(TriangleCache, EvictsTheOldestOnceOverHalfOfMoreThan32AreReleased) {
    RBTriangleCache cache;
    std::vector<int> slots;
    for (int i = 0; i < 33; ++i)
        slots.push_back(cache.insertTriangle(triangleAt(i)));
    // 16 of 33 is not yet more than half, so optimize() evicts nothing.
    for (int i = 0; i < 16; ++i)
        cache.removeTriangle(slots[i]);
    cache.optimize();
    EXPECT_EQ(cache.getCount(), 33u);

    // The oldest is held again, so the second goes.
    cache.insertTriangle(triangleAt(0));
    for (int i = 16; i < 33; ++i)
        cache.removeTriangle(slots[i]);
    cache.optimize();
    // 32 are released by now, but one eviction brings the count down to 32, where evicting stops.
    // Triangle 1 goes and its slot is reused; triangle 2 is still cached.
    EXPECT_EQ(cache.getCount(), 32u);
    EXPECT_EQ(cache.insertTriangle(triangleAt(100)), slots[1]);
    EXPECT_EQ(cache.insertTriangle(triangleAt(2)), slots[2]);
}

TEST(TriangleCache, ReleasingOverAndOverTakesNoMemory) {
    RBTriangleCache cache;
    cache.removeTriangle(cache.insertTriangle(triangleAt(0)));
    // Taken after a first round, which may allocate; the rounds that follow must not.
    const std::size_t requests = testAllocator().requests;
    for (int i = 0; i < 100; ++i) {
        cache.removeTriangle(cache.insertTriangle(triangleAt(0)));
        cache.optimize();
    }
    EXPECT_EQ(testAllocator().requests, requests);
}

TEST(TriangleCache, HeldTrianglesKeepTheirSlotsThroughGrowthAndEviction) {
    RBTriangleCache cache;
    // Maps an index to its slot, with one entry for each reference held.
    std::multimap<int, int> held;
    Random random;
    for (unsigned step = 0; step < 20000; ++step) {
        const int index = int(random.index(2000));
        const bool filling = step / 2000 % 2 == 0;
        const auto known = held.find(index);
        // Phases of 2000 steps alternate: nine steps in ten insert while filling, one in ten while
        // draining. With nothing held, it has to insert.
        if (held.empty() || (random.index(10) == 0) != filling) {
            const int slot = cache.insertTriangle(triangleAt(index));
            ASSERT_TRUE(known == held.end() || known->second == slot);
            held.emplace(index, slot);
        } else {
            // Clamped to the largest key held, so lower_bound() finds an entry.
            const auto victim = held.lower_bound(std::min(index, held.rbegin()->first));
            ASSERT_EQ(cache.getCachedTriangle(victim->second)->getRBTriangle().getIndex(), victim->first);
            ASSERT_EQ(cache.getRefCount(victim->second), held.count(victim->first));
            cache.removeTriangle(victim->second);
            held.erase(victim);
        }
        cache.optimize();
        ASSERT_LE(cache.getCount(), std::max<std::size_t>(32, 2 * held.size()));
    }
}

} // namespace
} // namespace vek::test
