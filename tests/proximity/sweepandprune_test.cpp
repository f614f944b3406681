/*
 * Checks the pairs that SweepAndPrune reports against a double loop over the same boxes. Boxes
 * wraps a context and mirrors each change in m_boxes; process() then replays the added and removed
 * records into m_pairs, which must equal both bruteForce() and listOverlaps(). SweepAndPrune's
 * calls take no context and act on the current one, so a test works with the Boxes it created
 * last. Some tests churn boxes at random under a choice of methods, others fix one rule each:
 * touching, points, removal, reuse of ids and memory.
 */
#include "vek_sweepandprune.h"

#include "support/counting_allocator.h"
#include "support/math_checks.h"

#include <cfloat>
#include <limits>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace vek::test {
namespace {

using SweepAndPrune::Method;
using SweepAndPrune::PairRecord;
using Pair = std::pair<int, int>;
using Pairs = std::set<Pair>;

constexpr float infinity = std::numeric_limits<float>::infinity();
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();

Pair ordered(int a, int b) {
    return {std::min(a, b), std::max(a, b)};
}

/// A context, and beside it the pairs that a listener to its records would believe in.
class Boxes {
public:
    Boxes() {
        // Set before the context is created, so that its memory too goes through MemoryManager,
        // where the last test counts requests.
        SweepAndPrune::setAllocator([](std::uint64_t size) { return MemoryManager::allocate(size); },
                                    MemoryManager::deallocate, MemoryManager::reallocate);
        m_context = SweepAndPrune::createContext();
    }
    ~Boxes() { SweepAndPrune::destroyContext(m_context); }

    // Makes an object without a box. The NaN centre in the mirror overlaps nothing, which is what
    // the object must do until set() places it. The user data points at a map node, whose address
    // stays the same while other ids come and go.
    int add(std::uintptr_t group) {
        const int id = SweepAndPrune::createObject();
        SweepAndPrune::setGroup(id, group);
        SweepAndPrune::setUserData(id, &m_boxes[id]);
        m_boxes[id] = {Point(notANumber, 0, 0), Vector(), group};
        return id;
    }

    int add(const Point& centre, const Vector& halfExtents) {
        // Each box gets a group of its own, since boxes of one group never pair. These count down
        // from the largest value and so stay clear of the small groups that tests pass to the
        // other add().
        const int id = add(m_nextGroup--);
        set(id, centre, halfExtents);
        return id;
    }

    void set(int id, const Point& centre, const Vector& halfExtents) {
        SweepAndPrune::setBox(id, centre, halfExtents);
        m_boxes.at(id).centre = centre;
        m_boxes.at(id).halfExtents = halfExtents;
        m_moved.insert(id);
    }

    void move(int id, const Vector& offset) {
        set(id, m_boxes.at(id).centre + offset, m_boxes.at(id).halfExtents);
    }

    // The mirror forgets the pairs at once, because removing an object yields no records of
    // removed pairs. If one did come, process() would fail to find its pair.
    void remove(int id) {
        SweepAndPrune::removeObject(id);
        m_boxes.erase(id);
        std::erase_if(m_pairs, [id](const Pair& pair) { return pair.first == id || pair.second == id; });
    }

    int pick(Random& random) const {
        return std::next(m_boxes.begin(), random.index(static_cast<unsigned>(m_boxes.size())))->first;
    }

    // Each added record must be new to the set and each removed one must be in it, so a repeated
    // record fails. A pair both added and removed in one processing would leave the set as it was
    // while events are reported, and fails the check on hasEvents().
    const Pairs& process(Method method) {
        SweepAndPrune::process(method);
        const Pairs before = m_pairs;
        for (const PairRecord* record = SweepAndPrune::getFirstAddedPair(); record; record = record->next)
            EXPECT_TRUE(m_pairs.insert(check(*record)).second);
        for (const PairRecord* record = SweepAndPrune::getFirstRemovedPair(); record; record = record->next)
            EXPECT_EQ(m_pairs.erase(check(*record)), 1u);
        EXPECT_EQ(SweepAndPrune::hasEvents(), m_pairs != before);
        m_moved.clear();
        return m_pairs;
    }

    // A pair may be listed under both its boxes; ordering the ids lets the set keep it once.
    Pairs listOverlaps() const {
        Pairs pairs;
        for (const auto& entry : m_boxes)
            for (const PairRecord* record = SweepAndPrune::getOverlaps(entry.first); record;
                 record = record->next)
                pairs.insert(ordered(record->a, record->b));
        return pairs;
    }

    /// Exact for boxes on a coarse grid, and for infinite ones.
    Pairs bruteForce() const {
        Pairs pairs;
        for (auto a = m_boxes.begin(); a != m_boxes.end(); ++a)
            for (auto b = std::next(a); b != m_boxes.end(); ++b)
                if (a->second.overlaps(b->second))
                    pairs.emplace(a->first, b->first);
        return pairs;
    }

private:
    struct Box {
        Point centre;
        Vector halfExtents;
        std::uintptr_t group = 0;

        // Strict, so boxes that only touch do not overlap. The negated comparison makes NaN count
        // as apart. An infinite centre is infinitely far from a finite one and fails too, while an
        // infinite half extent reaches any finite centre.
        bool overlaps(const Box& other) const {
            for (int axis = 0; axis < 3; ++axis)
                if (!(std::abs(centre[axis] - other.centre[axis]) <
                      halfExtents[axis] + other.halfExtents[axis]))
                    return false;
            return group != other.group;
        }
    };

    Pair check(const PairRecord& record) const {
        // The first box of a record must be one that was set since the last processing.
        EXPECT_TRUE(m_moved.contains(record.a));
        EXPECT_EQ(record.userA, &m_boxes.at(record.a));
        EXPECT_EQ(record.userB, &m_boxes.at(record.b));
        return ordered(record.a, record.b);
    }

    SweepAndPrune::Context* m_context;
    std::map<int, Box> m_boxes;
    std::set<int> m_moved;
    Pairs m_pairs;
    std::uintptr_t m_nextGroup = std::numeric_limits<std::uintptr_t>::max();
};

Vector gridVector(Random& random, int low, int high) {
    const auto draw = [&] {
        // Includes both ends: gridVector(random, -1, 1) draws from -0.25, 0 and 0.25.
        return 0.25f * static_cast<float>(low + static_cast<int>(random.index(high - low + 1)));
    };
    return {draw(), draw(), draw()};
}

/// Boxes on a grid, so that many endpoints are equal, which creep, jump, come, go and turn invalid.
template <typename ChooseMethod>
void churn(ChooseMethod chooseMethod) {
    // The fixed seed gives each method the same kind of scene, run after run.
    Random random(7);
    Boxes boxes;
    const auto place = [&](int id) {
        Point centre(gridVector(random, -24, 24));
        Vector halfExtents = gridVector(random, 1, 8);
        const int axis = static_cast<int>(random.index(3));
        // Five of the forty draws spoil one axis, so about one placement in eight has a NaN,
        // infinite or huge value.
        switch (random.index(40)) {
        case 0:
            centre[axis] = notANumber;
            break;
        case 1:
            centre[axis] = -infinity;
            break;
        case 2:
            halfExtents[axis] = notANumber;
            break;
        case 3:
            halfExtents[axis] = infinity;
            break;
        case 4:
            halfExtents[axis] = FLT_MAX;
            break;
        }
        boxes.set(id, centre, halfExtents);
    };
    // With 120 boxes in 40 groups, some overlapping boxes share a group and must stay unpaired.
    for (int count = 0; count < 120; ++count)
        place(boxes.add(random.index(40)));

    for (int step = 0; step < 200; ++step) {
        const Pairs& recorded = boxes.process(chooseMethod(step));
        const Pairs expected = boxes.bruteForce();
        ASSERT_EQ(recorded, expected) << "step " << step;
        ASSERT_EQ(boxes.listOverlaps(), expected) << "step " << step;

        for (unsigned count = random.index(100); count > 0; --count)
            boxes.move(boxes.pick(random), gridVector(random, -1, 1));
        // Every tenth step 200 placements make most boxes jump; in between at most four do.
        for (unsigned count = step % 10 == 0 ? 200 : random.index(5); count > 0; --count)
            place(boxes.pick(random));
        for (unsigned count = random.index(4); count > 0; --count) {
            boxes.remove(boxes.pick(random));
            // Often leaves an object without a box, which must pair with nothing.
            const int id = boxes.add(random.index(40));
            if (random.index(4) != 0)
                place(id);
        }
    }
}

class SweepAndPruneMethod : public testing::TestWithParam<Method> {
protected:
    const Pairs& process() { return boxes.process(GetParam()); }

    Boxes boxes;
    const Vector unit{1, 1, 1};
};

INSTANTIATE_TEST_SUITE_P(Each, SweepAndPruneMethod, testing::Values(Method::Walk, Method::Sort));

} // namespace

TEST(SweepAndPruneChurn, WalkMatchesBruteForce) {
    churn([](int) { return Method::Walk; });
}

TEST(SweepAndPruneChurn, WalkCarriesOnFromSortedLists) {
    // Sorts on steps 0, 3, 6 and so on, so each walk starts from lists that a sort or another walk
    // left behind.
    churn([](int step) { return step % 3 == 0 ? Method::Sort : Method::Walk; });
}

TEST(SweepAndPruneChurn, SortFinishesAnAbandonedWalk) {
    churn([](int) { return Method::Adaptive; });
}

// Boxes that move along one axis at a time leave the lists of the other two in order, and a drift that all
// share keeps even that one in order. A sort keeps such lists, and the walks after it, which move only some
// of the boxes, must find every endpoint where its box is.
TEST(SweepAndPruneChurn, SortKeepsTheListsThatAreInOrder) {
    Random random(11);
    Boxes boxes;
    std::vector<int> ids;
    for (int count = 0; count < 80; ++count)
        ids.push_back(boxes.add(Point(gridVector(random, -12, 12)), gridVector(random, 1, 4)));

    for (int step = 0; step < 60; ++step) {
        const Pairs& recorded = boxes.process(step % 3 == 1 ? Method::Sort : Method::Walk);
        const Pairs expected = boxes.bruteForce();
        ASSERT_EQ(recorded, expected) << "step " << step;
        ASSERT_EQ(boxes.listOverlaps(), expected) << "step " << step;

        // An axis lasts three steps. The first of them moves all boxes by one drift, which the
        // next processing, a sort, takes in. The other two move about half the boxes each by its
        // own distance, and walks follow.
        const int axis = step / 3 % 3;
        const auto along = [&](float distance) {
            Vector offset;
            offset[axis] = distance;
            return offset;
        };
        const float drift = gridVector(random, -2, 2)[axis];
        for (const int id : ids) {
            if (step % 3 == 0)
                boxes.move(id, along(drift));
            else if (random.index(2) == 0)
                boxes.move(id, along(gridVector(random, -2, 2)[axis]));
        }
    }
}

TEST_P(SweepAndPruneMethod, BoxesThatTouchPairOnlyOnceTheyPenetrate) {
    const int left = boxes.add({-1, 0, 0}, unit);
    const int right = boxes.add({1, 0, 0}, unit);
    EXPECT_TRUE(process().empty());
    // The faces meet at x = 0. A push of FLT_EPSILON makes them penetrate and the opposite push
    // restores the exact positions, because these sums do not round.
    for (const auto& [id, push] : {std::pair(right, -FLT_EPSILON), std::pair(left, FLT_EPSILON)}) {
        boxes.move(id, {push, 0, 0});
        EXPECT_EQ(process().size(), 1u);
        boxes.move(id, {-push, 0, 0});
        EXPECT_TRUE(process().empty());
    }

    // Only the maximum moves on x, from 0 to 2, and passes the other box's minimum at 0.
    boxes.set(left, {0, 0, 0}, {2, 1, 1}); // The minimum stays at -2.
    EXPECT_EQ(process().size(), 1u);
}

// Coordinates in [1, 2] on a grid of quarters share most digits of their sort keys, and identical boxes all
// of them, so that the sort skips some passes or every one.
TEST_P(SweepAndPruneMethod, BoxesWhoseKeysShareDigitsPairAsBruteForceSays) {
    Random random(3);
    for (int count = 0; count < 60; ++count) {
        const auto quarter = [&] { return 1 + 0.25f * static_cast<float>(random.index(5)); };
        boxes.add(Point(quarter(), quarter(), quarter()), {0.25f, 0.25f, 0.25f});
    }
    EXPECT_EQ(process(), boxes.bruteForce());

    Boxes identical;
    for (int count = 0; count < 5; ++count)
        identical.add(Point(1, 1, 1), unit);
    EXPECT_EQ(identical.process(GetParam()), identical.bruteForce());
    // Five identical boxes make 5 * 4 / 2 = 10 pairs.
    EXPECT_EQ(identical.bruteForce().size(), 10u);
}

TEST_P(SweepAndPruneMethod, PointsKeepAWidthWhereverTheyAre) {
    Pairs expected;
    for (const float x : {0.0f, 1e9f, -1e30f, FLT_MAX, -FLT_MAX}) {
        // Two points at one place must pair, and a negative half extent counts as a point too. At
        // 1e9 neighbouring floats are 64 apart, so a small fixed width added there would be
        // rounded away.
        const int first = boxes.add({x, 0, 0}, {0, 0, -1});
        expected.emplace(first, boxes.add({x, 0, 0}, {0, 0, 0}));
    }
    EXPECT_EQ(process(), expected);

    boxes.add({0, 0, 0}, {infinity, 1, 1});
    // The long box meets all ten points: ten new pairs and the five old ones make 3 * 5.
    EXPECT_EQ(process().size(), 3 * expected.size());
}

TEST_P(SweepAndPruneMethod, RemovalWaitsForTheProcessingAndFreesTheLowestIdsFirst) {
    // Centres one apart with half extents of 1: each box overlaps its neighbours and only touches
    // the boxes two away.
    for (int count = 0; count < 70; ++count)
        boxes.add({static_cast<float>(count), 0, 0}, unit);
    process();
    boxes.move(3, {20, 0, 0});
    for (const int id : {66, 3, 40})
        boxes.remove(id);
    // Until the next processing the removed box keeps its pairs and its id, so the new object gets
    // 70 and not 3.
    EXPECT_TRUE(SweepAndPrune::hasPair(2, 3));
    EXPECT_EQ(boxes.add(0), 70);

    process();
    EXPECT_FALSE(SweepAndPrune::hasEvents());
    EXPECT_EQ(SweepAndPrune::getOverlaps(2)->b, 1);
    EXPECT_EQ(SweepAndPrune::getOverlaps(2)->next, nullptr);
    EXPECT_EQ(SweepAndPrune::getUserData(3), nullptr);
    // The freed ids come back in rising order, whatever the order of removal, and then numbering
    // goes on after 70.
    for (const int id : {3, 40, 66, 71})
        EXPECT_EQ(boxes.add(0), id);
}

TEST(SweepAndPruneField, RisesAndSettlesAtOneHeightWithoutAllocating) {
    constexpr int side = 60;
    Boxes boxes;
    const int floor = boxes.add({0, -1, 0}, {250, 1, 250});
    Pairs resting;
    // Centres at y = 0.5 with half extents of 0.55 reach down to -0.05, just into the floor, whose
    // top is at 0. Being 2 apart and 1.1 wide, the boxes do not meet each other.
    for (int row = 0; row < side; ++row)
        for (int column = 0; column < side; ++column)
            resting.emplace(floor, boxes.add(Point(row, 0.25f, column) * 2, {0.55f, 0.55f, 0.55f}));
    EXPECT_EQ(boxes.process(Method::Adaptive), resting);

    const auto lift = [&](float height) {
        for (const Pair& pair : resting)
            boxes.move(pair.second, {0, height, 0});
        return boxes.process(Method::Adaptive);
    };
    EXPECT_TRUE(lift(1).empty());
    // Counted after the first rise, so falling back and settling must get by with the memory
    // already held.
    const std::size_t requests = testAllocator().requests;
    EXPECT_EQ(lift(-1), resting);
    EXPECT_EQ(lift(-0.01f), resting);
    EXPECT_EQ(testAllocator().requests, requests);
}

} // namespace vek::test
