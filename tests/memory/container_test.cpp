/*
 * Checks the containers on hand-made cases, then compares several with standard ones under random
 * operations and with memory running out. Containers are copied into a plain vector for
 * comparison, which shows their order of iteration as well as their contents. An allocator with a
 * limited number of grants makes growth fail at successive points. The set and the hash containers
 * are given addresses that differ mainly in their highest bits, which a hash built from the low
 * bits alone would throw together.
 */
#include "support/counting_allocator.h"
#include "vek_array.h"
#include "vek_hashmap.h"
#include "vek_hashtable.h"
#include "vek_list.h"
#include "vek_pool.h"
#include "vek_queue.h"
#include "vek_set.h"
#include "vek_string.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace vek::test {
namespace {

using Ints = std::vector<int>;

template <typename Container>
auto contents(const Container& container) {
    // Stripping reference and const from the iterator's result lets the vector own copies,
    // whichever container is passed.
    std::vector<std::remove_cvref_t<decltype(*container.begin())>> values;
    for (const auto& value : container)
        values.push_back(value);
    return values;
}

Set<int> setOf(const Ints& values) {
    Set<int> set;
    for (const int value : values)
        set.insert(value);
    return set;
}

/// Addresses, never followed, half of whose differences lie in the topmost bits alone.
int* address(unsigned number) {
    // The remainder fills the five highest bits and the quotient the low ones, so different
    // numbers give different addresses. With 64-bit pointers, 33 becomes 1 << 59 | 8. Adding 1
    // avoids null, and the factor 4 keeps the alignment of an int.
    return reinterpret_cast<int*>(std::uintptr_t{number % 32} << (8 * sizeof(void*) - 5) |
                                  (number / 32 + 1) * 4);
}

/// Grants a number of requests, then refuses all.
struct RationedAllocator : CountingAllocator {
    void* reallocate(void* pointer, unsigned size) override {
        // A refusal returns null without touching the old block, so the container still owns it.
        return ration-- > 0 ? CountingAllocator::reallocate(pointer, size) : nullptr;
    }

    int ration = 0;
};

TEST(Array, GrowsFromFourToTwiceAndOneAndShrinksToItsCount) {
    Array<int> array;
    std::set<unsigned> capacities;
    for (unsigned count = 0, index = 0; count < 10; ++count) {
        array.append(0, &index);
        EXPECT_EQ(index, count);
        capacities.insert(array.getCapacity());
    }
    // From 4 the array grows to 2 * 4 + 1 = 9 and then to 2 * 9 + 1 = 19.
    EXPECT_EQ(capacities, (std::set<unsigned>{4, 9, 19}));
    EXPECT_EQ(Array<int>(array).getCapacity(), 19u);

    array.shrink();
    EXPECT_EQ(array.getCapacity(), 10u);
    array.clear();
    array.shrink();
    EXPECT_EQ(array.getData(), nullptr);
    array.append(1);
    // After its storage is released the capacity is 0, and the same rule gives 2 * 0 + 1 = 1
    // instead of the first 4.
    EXPECT_EQ(array.getCapacity(), 1u);
}

TEST(Array, TakesItsOwnElementsAsArguments) {
    Array<int> array{7, 1, 7, 2};
    // The argument refers to an element of the array itself, so its value must be read before
    // growth frees the old storage.
    array.append(array[0]);
    EXPECT_EQ(contents(array), (Ints{7, 1, 7, 2, 7}));
    // All values equal to the argument go, and the argument is itself one of the elements
    // overwritten. Gaps are filled from the end, so the order changes from 1, 2 to 2, 1.
    EXPECT_TRUE(array.remove(array[0]));
    EXPECT_EQ(contents(array), (Ints{2, 1}));
    EXPECT_FALSE(array.remove(7));
}

TEST(Array, CopiesMovesAndDestroysElementsThatOwnMemory) {
    // A text beyond the inline buffer owns memory, so sharing it between two elements by mistake
    // would free it twice.
    const String text = "a text too long for the inline buffer";
    Array<String> array{text};
    for (int count = 1; count < 12; ++count)
        array.append(array.getLast());
    array.append("last");
    array.removeAt(0);

    Array<String> copy = array;
    copy.resize(2);
    // Growing again must construct a new empty string, not bring back the one just dropped.
    copy.resize(3);
    array = copy;
    const Array<String> moved = std::move(array);
    EXPECT_EQ(contents(moved), (std::vector<String>{"last", text, ""}));
}

TEST(Set, OrdersIntegersAsUnsignedAndReportsPositions) {
    Set<int> set = setOf({5, -1, 0});
    unsigned index = 0;
    EXPECT_TRUE(set.insert(6, &index));
    // 6 goes between 5 and -1, which as an unsigned number is the largest. For a value already
    // present, the index reported is that of the existing element.
    EXPECT_EQ(index, 2u);
    EXPECT_FALSE(set.insert(5, &index));
    EXPECT_EQ(index, 1u);
    EXPECT_EQ(contents(set), (Ints{0, 5, 6, -1}));
    EXPECT_EQ(set.find(-1), 3);
    EXPECT_EQ(set.find(4), -1);
}

TEST(Set, FormsUnionsAndDifferences) {
    const struct {
        Ints own, other, both, onlyOwn;
    } cases[] = {
        {{1, 3, 5}, {2, 3, 6}, {1, 2, 3, 5, 6}, {1, 5}},
        {{9}, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6, 9}, {9}},
        {{}, {2, 4}, {2, 4}, {}},
        {{2, 4}, {}, {2, 4}, {2, 4}},
    };
    for (const auto& c : cases) {
        const Set<int> other = setOf(c.other);
        Set<int> set = setOf(c.own);
        set.insertAll(&other);
        // Merging a set with itself, or with null, must change nothing. Removing a set from itself
        // further down must empty it, even though the set being read shrinks meanwhile.
        set.insertAll(&set);
        set.insertAll(nullptr);
        EXPECT_EQ(contents(set), c.both);
        set = setOf(c.own);
        set.removeAll(&other);
        EXPECT_EQ(contents(set), c.onlyOwn);
        set.removeAll(&set);
        EXPECT_TRUE(set.isEmpty());
    }
}

// Removals from the front leave room there, which the block's capacity still counts and growth reclaims.
TEST(Set, KeepsOrderAndCapacityThroughRemovalsAtTheFront) {
    Set<int> set = setOf({1, 2, 3, 4, 5, 6, 7, 8, 9});
    EXPECT_EQ(set.getCapacity(), 9u);
    for (const int first : {1, 2, 3})
        EXPECT_TRUE(set.remove(first));
    EXPECT_EQ(set.getCapacity(), 9u);
    EXPECT_EQ(Set<int>(set).getCapacity(), 9u);

    EXPECT_TRUE(set.insert(0));
    EXPECT_TRUE(set.insert(-1)); // Last in ascending order.
    EXPECT_TRUE(set.insert(10));
    // Six values were left and three have been added, which fills the 9 places. This tenth one
    // needs growth to 2 * 9 + 1 = 19.
    EXPECT_TRUE(set.insert(11));
    EXPECT_EQ(contents(set), (Ints{0, 4, 5, 6, 7, 8, 9, 10, 11, -1}));
    EXPECT_EQ(set.getCapacity(), 19u);

    set.removeAt(0);
    // The removal before has opened a gap at the front, so shrinking must move the elements to the
    // start of the smaller block.
    set.shrink();
    EXPECT_EQ(set.getCapacity(), 9u);
    EXPECT_EQ(contents(set), (Ints{4, 5, 6, 7, 8, 9, 10, 11, -1}));
    while (!set.isEmpty())
        set.removeAt(0);
    EXPECT_EQ(set.getCapacity(), 9u);
    // Emptying from the front leaves all the room there, and insertion must still find it.
    EXPECT_TRUE(set.insert(3) && set.insert(2));
    EXPECT_EQ(contents(set), (Ints{2, 3}));
}

TEST(List, LinksAndUnlinksAnywhere) {
    // The links are part of the nodes, so the list needs no memory of its own and the nodes must
    // outlive their membership.
    struct Node : ListNode<Node> {
    } a, b, c;
    List<Node> list;
    list.append(&b);
    list.append(&c);
    list.prepend(&a);
    EXPECT_EQ(contents(list), (std::vector{&a, &b, &c}));

    list.remove(&b);
    // A removed node has its own links cleared, so it can't lead back into the list.
    EXPECT_TRUE(!b.getNext() && !b.getPrevious() && !list.contains(&b));
    EXPECT_EQ(c.getPrevious(), &a);
    list.remove(&c);
    EXPECT_EQ(list.getLast(), &a);
    list.remove(&a);
    EXPECT_TRUE(list.isEmpty() && !list.getFirst() && !list.getLast());
}

TEST(Pool, HandsBackTheLastSpareFirst) {
    Pool<String> pool;
    const std::unique_ptr<String> first(pool.take()), second(pool.take());
    pool.give(first.get());
    pool.give(second.get());
    // Taking both strings out again leaves the two unique_ptr objects as their only owners.
    EXPECT_EQ(pool.take(), second.get());
    EXPECT_EQ(pool.take(), first.get());
}

TEST(HashTable, RehashesAtTwoValuesABucketAndFindsByContents) {
    struct Table : HashTable<int*> {
        unsigned hash(int* value) const override { return *value % getBucketCount(); }
    } table;
    // The table stores pointers into this vector, so it is sized in advance and must not move.
    Ints values(129);
    for (int index = 0; index < 129; ++index) {
        EXPECT_EQ(table.getBucketCount(), 64u);
        values[index] = 5 * index;
        table.insert(&values[index]);
    }
    // The 129th value would exceed two per bucket in 64 buckets and triggers the larger table. The
    // hash depends on the bucket count, so values have to be placed anew.
    EXPECT_EQ(table.getBucketCount(), 127u);

    // Both values fall into bucket 0, as 635 = 5 * 127 and 127 is the bucket count, but only 635
    // was stored. Comparing contents must tell them apart.
    int present = 635, absent = 127;
    EXPECT_EQ(table.find(&present), &values[127]);
    EXPECT_EQ(table.find(&absent), nullptr);
    // Unlike find, remove goes by the pointer itself, and this one was never inserted.
    EXPECT_FALSE(table.remove(&present));
}

TEST(HashMap, DoublesOnlyForEntriesInUse) {
    HashMap<String, int> map;
    for (int index = 0; index < 100; ++index) {
        map.insert(std::to_string(index).c_str(), index);
        // At most two entries are in use at a time, so slots given up must not count toward
        // growth. The first removal asks for a key that isn't there.
        map.remove(std::to_string(index - 1).c_str());
    }
    for (const char* key : {"a", "b", "c"})
        map.insert(key, 0);
    EXPECT_EQ(map.getCapacity(), 8u);
    // Half of 8 slots may be in use. "99", "a", "b" and "c" fill that half, so a fifth entry
    // doubles the capacity.
    map.insert("d", 0);
    EXPECT_EQ(map.getCapacity(), 16u);
    EXPECT_EQ(map.get("99"), 99);
}

TEST(HashMap, IsNotRebuiltAtEveryInsertionWhenNearlyHalfFull) {
    HashMap<int, int> map;
    for (int key = 0; key < 1023; ++key)
        map.insert(key, key);
    const std::size_t requests = testAllocator().requests;
    for (int key = 0; key < 1000; ++key) {
        map.remove(key);
        map.insert(key + 1023, key);
    }
    // With so many entries in use, cleaning up given-up slots as soon as the total passes half
    // would rebuild the map at almost every step.
    EXPECT_LT(testAllocator().requests - requests, 10u);
}

TEST(Containers, MatchTheStandardOnesUnderRandomOperations) {
    Set<int*> set;
    HashTable<int*> table;
    HashMap<int*, String> map;
    Queue<int*> queue;
    std::map<int*, String> expected;
    std::deque<int*> expectedQueue;

    std::mt19937 random(2);
    for (int step = 0; step < 40000; ++step) {
        int* key = address(random() % 700);
        const bool filling = step / 4000 % 2 == 0;
        // Phases of 4000 steps alternate between mostly inserting and mostly removing, so the
        // containers both grow and drain.
        if (random() % 8 < (filling ? 6u : 1u)) {
            const String value = std::string(step % 30, 'x').c_str();
            // An insertion refused as a duplicate must keep the old value, which the comparison of
            // the maps checks later.
            const bool isNew = expected.emplace(key, value).second;
            ASSERT_TRUE(set.insert(key) == isNew && table.insert(key) == isNew &&
                        map.insert(key, value) == isNew);
            queue.push(key);
            expectedQueue.push_back(key);
        } else {
            const bool held = expected.erase(key);
            ASSERT_TRUE(set.remove(key) == held && table.remove(key) == held && map.remove(key) == held);
            // The queue also takes repeated keys, so it is popped independently of whether the
            // drawn key was held.
            if (!expectedQueue.empty()) {
                ASSERT_EQ(queue.pop(), expectedQueue.front());
                expectedQueue.pop_front();
            }
        }
        if (step % 1000 != 0)
            continue;

        std::vector<int*> keys, tableKeys = contents(table);
        for (const auto& entry : expected)
            keys.push_back(entry.first);
        // The set is ordered by address like the standard map, but the table iterates by bucket
        // and has to be sorted first.
        std::sort(tableKeys.begin(), tableKeys.end(), std::less());
        std::map<int*, String> copied;
        // Keys come from a copy and their values from the original, so the two must agree on what
        // they hold.
        for (const auto& entry : HashMap(map))
            copied[entry.key] = *map.find(entry.key);
        ASSERT_EQ(contents(set), keys);
        ASSERT_EQ(tableKeys, keys);
        ASSERT_EQ(copied, expected);
        ASSERT_EQ(contents(Queue(queue)), contents(expectedQueue));
    }
}

TEST(Containers, HoldExactlyWhatTheyAcceptedWhenMemoryRunsOut) {
    // Raising the ration by one moves the first refusal to the next request, so growth fails at
    // one point after another.
    for (int ration = 0; ration < 320; ++ration) {
        RationedAllocator allocator;
        const ScopedAllocator scope(allocator);
        allocator.ration = ration;
        {
            Array<String> array;
            Set<int*> set;
            Queue<int*> queue;
            HashTable<int*> table;
            HashMap<int*, int> map;
            unsigned accepted = 0;
            for (unsigned number = 0; number < 140; ++number) {
                int* key = address(number * 33);
                // Separate variables make sure that all three insertions are tried, which a chain
                // of && would cut short.
                const bool inSet = set.insert(key), inTable = table.insert(key), inMap = map.insert(key, 0);
                ASSERT_TRUE(set.contains(key) == inSet && table.contains(key) == inTable &&
                            map.contains(key) == inMap);
                accepted += inSet + inTable + inMap + array.append("x") + queue.push(key);
            }
            EXPECT_EQ(array.getCount() + set.getCount() + queue.getCount() + contents(table).size() +
                          map.getCount(),
                      accepted);
        }
        // The containers have been destroyed by now, so a block still live was lost on a failed
        // growth.
        EXPECT_EQ(allocator.liveBlocks, 0);
    }
}

TEST(Containers, RefuseCountsWhoseSizeWouldWrap) {
    Array<double> array{1};
    // 0x20000001 elements of 8 bytes need 0x100000008 bytes, which wraps to 8 in 32 bits and would
    // pass as a tiny request.
    EXPECT_FALSE(array.grow(0x20000001));
    EXPECT_FALSE(array.resize(0xFFFFFFFF));
    EXPECT_EQ(contents(array), std::vector<double>{1});
    EXPECT_FALSE(Queue<double>().grow(0x20000001));
}

} // namespace
} // namespace vek::test
