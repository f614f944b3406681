/*
 * Checks the allocators, the profiler and the memory manager that passes requests on to them. A
 * guarding allocator often serves as the parent of the pooling one, so its records show which
 * chunks the pool holds and when it gives them back. Other tests install a profiler or a different
 * allocator in the manager, which is global state and has to be restored afterwards. Failure cases
 * check that a refused request leaves existing blocks intact.
 */
#include "support/counting_allocator.h"
#include "vek_array.h"
#include "vek_debugallocator.h"
#include "vek_defaultallocator.h"
#include "vek_flushableobjectagent.h"
#include "vek_memoryprofiler.h"
#include "vek_vector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace vek::test {
namespace {

// File, line and type are fixed here because a later test reads file and line back from the
// record. A refused request comes through as null.
unsigned char* allocateBytes(Allocator& allocator, unsigned size) {
    return static_cast<unsigned char*>(allocator.allocate(size, "file", 7, "Test"));
}

TEST(DebugAllocator, RecordsBlocksAndKeepsContentsThroughReallocation) {
    DebugAllocator allocator;
    unsigned char* older = allocateBytes(allocator, 3);
    std::memcpy(older, "abc", 3);
    unsigned char* newer = allocateBytes(allocator, 1);
    older = static_cast<unsigned char*>(allocator.reallocate(older, 5));
    // The old contents survive the growth, and the two bytes added are filled with 0xAC.
    EXPECT_EQ(std::memcmp(older, "abc\xAC\xAC", 5), 0);

    ASSERT_EQ(allocator.getAllocationCount(), 2u);
    // Records are listed newest first. Reallocating the older block changes its address and size
    // but not its place in the list.
    EXPECT_EQ(allocator.getFirstAllocation()->getPointer(), newer);
    const DebugAllocation* record = allocator.getFirstAllocation()->getNext();
    EXPECT_EQ(record->getPointer(), older);
    EXPECT_EQ(record->getSize(), 5u);
    EXPECT_STREQ(record->getFile(), "file");
    EXPECT_EQ(record->getLine(), 7);

    int stranger = 0;
    // An address that the allocator did not give out must be ignored and leave both records in
    // place.
    allocator.deallocate(&stranger);
    allocator.deallocate(older);
    allocator.deallocate(newer);
    EXPECT_TRUE(allocator.isEmpty());
}

TEST(DebugAllocator, NoticesAWriteIntoEitherGuard) {
    // A guard of 32 bytes lies on either side of the 10-byte block. The offsets are the first and
    // last byte of each: -32 and -1 before it, 10 and 10 + 32 - 1 = 41 after it.
    for (const int offset : {-32, -1, 10, 41}) {
        DebugAllocator allocator;
        unsigned char* block = allocateBytes(allocator, 10);
        std::memset(block, 0, 10);
        EXPECT_TRUE(allocator.isClean());
        block[offset] = 0;
        EXPECT_FALSE(allocator.isClean()) << offset;
        allocator.deallocate(block);
    }
}

TEST(DefaultAllocator, TakesChunksOf32SlotsAndReturnsEmptyOnesOnFlush) {
    DebugAllocator parent;
    DefaultAllocator allocator(&parent);
    // The allocator takes 8 blocks from its parent for its own records when constructed. They are
    // subtracted so that the count covers chunks and large blocks.
    const auto blocksTaken = [&] { return parent.getAllocationCount() - 8; };

    std::vector<void*> blocks;
    // Sizes 253 and 508 are the ends of one size class, so these 32 blocks share a single chunk
    // and the next one needs another.
    for (unsigned index = 0; index < 32; ++index)
        blocks.push_back(allocateBytes(allocator, index % 2 ? 253 : 508));
    EXPECT_EQ(blocksTaken(), 1u);
    void* overflow = allocateBytes(allocator, 508);
    EXPECT_EQ(blocksTaken(), 2u);

    // One byte beyond the largest class goes straight to the parent and is returned as soon as it
    // is freed.
    void* large = allocateBytes(allocator, 509);
    EXPECT_EQ(blocksTaken(), 3u);
    allocator.deallocate(large);
    for (void* block : blocks)
        allocator.deallocate(block);
    // The first chunk is empty now but is held for reuse until a flush. The second stays even
    // then, because overflow still lives in it.
    EXPECT_EQ(blocksTaken(), 2u);
    allocator.flush();
    EXPECT_EQ(blocksTaken(), 1u);

    allocateBytes(allocator, 252);
    EXPECT_EQ(blocksTaken(), 2u) << "252 bytes belong to the class below.";
    // Shrinking to 0 bytes still yields a block and doesn't act as a deallocation.
    EXPECT_NE(allocator.reallocate(overflow, 0), nullptr);
}

TEST(DefaultAllocator, GivesBackEveryChunkBeforeTheRecordsOfItsClasses) {
    struct RecordingParent : DebugAllocator {
        void deallocate(void* pointer) override {
            freed.push_back(pointer);
            DebugAllocator::deallocate(pointer);
        }
        std::vector<void*> freed;
    } parent;
    std::vector<void*> records;
    {
        DefaultAllocator allocator(&parent);
        // The list is read before anything is allocated, so it holds just the blocks taken by the
        // constructor.
        for (const DebugAllocation* record = parent.getFirstAllocation(); record; record = record->getNext())
            records.push_back(record->getPointer());
        // The sizes run 0, 4, 12, 28, 60, 124, 252, 508, each needing a chunk of its own. With the
        // 8 records this makes the 16 blocks expected below. Nothing is freed here, so the
        // destructor has to return chunks that are still in use.
        for (unsigned size = 0; size <= 508; size = 2 * size + 4)
            allocateBytes(allocator, size);
    }
    ASSERT_EQ(parent.freed.size(), 16u);
    std::sort(records.begin(), records.end());
    std::vector<void*> freedLast(parent.freed.begin() + 8, parent.freed.end());
    // The order among the records doesn't matter, so both lists are sorted before comparing.
    std::sort(freedLast.begin(), freedLast.end());
    EXPECT_EQ(freedLast, records);
    EXPECT_TRUE(parent.isEmpty());
}

TEST(DefaultAllocator, KeepsRandomBlocksApartAndAligned) {
    DebugAllocator parent;
    {
        DefaultAllocator allocator(&parent);
        struct Block {
            unsigned char* data = nullptr;
            std::vector<unsigned char> expected;
        };
        std::vector<Block> blocks(600);
        std::mt19937 random(1);
        for (int step = 0; step < 30000; ++step) {
            Block& block = blocks[random() % blocks.size()];
            if (random() % 3 == 0) {
                // The exchange leaves the slot null and empty, so it can be drawn again. A slot
                // never filled passes null, which the allocator must accept.
                allocator.deallocate(std::exchange(block, {}).data);
                continue;
            }
            // The varying shift favors small sizes, while the largest, up to 1023, exceed the
            // pooled classes. A size of 0 occurs too.
            const unsigned size = random() % (1024 >> random() % 8);
            block.data = static_cast<unsigned char*>(allocator.reallocate(block.data, size));
            ASSERT_EQ(reinterpret_cast<std::uintptr_t>(block.data) % alignof(std::max_align_t), 0u);
            // Reallocation keeps the contents up to the smaller of the old and new sizes, so the
            // comparison covers just that part.
            block.expected.resize(std::min<std::size_t>(block.expected.size(), size));
            ASSERT_TRUE(std::equal(block.expected.begin(), block.expected.end(), block.data));
            // Refilling with a value that changes from step to step makes overlapping blocks spoil
            // each other's contents.
            block.expected.assign(size, static_cast<unsigned char>(step));
            std::copy(block.expected.begin(), block.expected.end(), block.data);
            if (step % 500 == 1)
                allocator.flush();
        }
        EXPECT_TRUE(parent.isClean());
        for (const Block& block : blocks)
            allocator.deallocate(block.data);
        allocator.flush();
        EXPECT_EQ(parent.getAllocationCount(), 8u);
        // One block is left for the destructor to give back along with its chunk.
        allocateBytes(allocator, 1);
    }
    EXPECT_TRUE(parent.isEmpty());
}

TEST(Allocators, RefuseSizesThatTheirOverheadWouldWrap) {
    DebugAllocator debug;
    DefaultAllocator pooled(&debug);
    for (Allocator* allocator : std::initializer_list<Allocator*>{&debug, &pooled}) {
        unsigned char* block = allocateBytes(*allocator, 1);
        *block = 42;
        // Adding overhead to these sizes passes 2^32 and would wrap to a tiny request. The last
        // one plus the two 32-byte guards comes to exactly 0.
        for (const unsigned size : {0xFFFFFFFFu, 0xFFFFFFFCu, 0xFFFFFFC0u}) {
            EXPECT_EQ(allocateBytes(*allocator, size), nullptr);
            // A failed reallocation must leave the old block valid, since its contents are read
            // and freed below.
            EXPECT_EQ(allocator->reallocate(block, size), nullptr);
        }
        EXPECT_EQ(*block, 42);
        allocator->deallocate(block);
    }
}

class MemoryProfiling : public testing::Test {
protected:
    // Member initializers run before this body, so the block in unseen is allocated while the
    // profiler isn't installed yet.
    MemoryProfiling() { MemoryManager::setMemoryProfiler(&profiler); }
    // The profiler is a member and dies right after this body, so the manager must let go of it
    // first.
    ~MemoryProfiling() override { MemoryManager::setMemoryProfiler(nullptr); }

    using Totals = std::map<std::string, std::pair<unsigned, unsigned>>;

    Totals countsAndBytes() const {
        Totals totals;
        for (const auto* type = profiler.getFirstAllocationType(); type; type = type->getNext())
            totals[type->getString()] = {type->getCount(), type->getBytes()};
        return totals;
    }

    void* unseen = MemoryManager::allocate(5);
    MemoryProfiler profiler;
};

TEST_F(MemoryProfiling, TotalsFollowTheLiveBlocksOfEachType) {
    void* first = MemoryManager::allocate(10, "Mesh");
    void* second = MemoryManager::allocate(20, "file", 3, "Mesh");
    void* untagged = MemoryManager::reallocate(nullptr, 7);
    second = MemoryManager::reallocate(second, 2000);
    unseen = MemoryManager::reallocate(unseen, 50);
    EXPECT_EQ(MemoryManager::allocate(std::uint64_t{1} << 32, "Huge"), nullptr);
    // Mesh holds 10 + 2000 bytes after the second block grew. Memory first obtained through
    // reallocate gets a type of its own, while the unseen block and the refused one leave no
    // trace.
    EXPECT_EQ(countsAndBytes(), (Totals{{"Mesh", {2, 2010}}, {"Realloc data", {1, 7}}}));
    EXPECT_EQ(profiler.getAllocationCount(), 3u);
    EXPECT_EQ(profiler.getFirstAllocation()->getNext()->getPointer(), second);

    for (void* block : {first, second, untagged, unseen})
        MemoryManager::deallocate(block);
    EXPECT_EQ(countsAndBytes(), (Totals{{"Mesh", {0, 0}}, {"Realloc data", {0, 0}}}));
    EXPECT_TRUE(profiler.isEmpty());
}

TEST_F(MemoryProfiling, TypesAreHashedFromSignedCharactersAndMarkedWhenTouched) {
    void* block = MemoryManager::allocate(1, "a\xFF");
    MemoryManager::deallocate(MemoryManager::allocate(1, ""));
    // Types are looked up by hash, and \xFF has to enter it as -1 even where plain char is
    // unsigned. The key is thus 97 - 378 = -281.
    const ProfilingAllocationType* type = profiler.findAllocationType('a' - 378);
    ASSERT_NE(type, nullptr);

    profiler.clearDirty();
    // The profiler has no record of this block, so freeing it must not mark anything as changed.
    MemoryManager::deallocate(unseen);
    EXPECT_FALSE(profiler.isDirty() || type->isDirty());
    MemoryManager::deallocate(block);
    EXPECT_TRUE(profiler.isDirty() && type->isDirty());
    EXPECT_FALSE(profiler.findAllocationType(0)->isDirty());
}

TEST(MemoryManager, FlushShrinksTheContainersOfTheAgentsStillRegistered) {
    using Agent = FlushableObjectAgent<Array<int>>;
    Array<int> oldest, dropped, newest;
    newest.append(1);
    const Agent oldestAgent(&oldest);
    auto droppedAgent = std::make_unique<Agent>(&dropped);
    const Agent newestAgent(&newest);
    // Removing the middle registration has to keep the agents on both sides linked.
    droppedAgent.reset();

    EXPECT_EQ(MemoryManager::flush(), 0);
    EXPECT_EQ(oldest.getCapacity(), 0u);
    // An unused array reports a capacity of 4, so this value shows that the flush passed it by.
    EXPECT_EQ(dropped.getCapacity(), 4u);
    EXPECT_EQ(newest.getCapacity(), 1u);
}

TEST(MemoryManager, ScratchStorageIsFreedByAFlushButNotByItsDestructor) {
    const std::ptrdiff_t before = testAllocator().liveBlocks;
    int* storage = nullptr;
    {
        Scratch<Array<int>> scratch;
        scratch.take().append(1);
        MemoryManager::flush();
        EXPECT_EQ(testAllocator().liveBlocks, before);
        scratch.take().append(1);
        storage = scratch.get().getData();
    }
    ASSERT_EQ(testAllocator().liveBlocks, before + 1);
    // The scratch object left its storage allocated when it went out of scope, so the test frees
    // it by hand to keep later counts right.
    MemoryManager::deallocate(storage);
}

TEST(MemoryManager, AnArrayOfObjectsThatGetsNoMemoryIsNotConstructed) {
    struct : CountingAllocator {
        void* reallocate(void*, unsigned) override { return nullptr; }
    } exhausted;
    const ScopedAllocator scope(exhausted);
    // The new expression may skip the constructors only if the allocation function is declared not
    // to throw. Otherwise they would run on a null address.
    EXPECT_EQ(VEK_NEW Vector[3], nullptr);
}

TEST(MemoryManagerDeathTest, AHostThatInstalledNoAllocatorIsToldWhichCallItMissed) {
    const auto allocateWithoutAllocator = [] {
        MemoryManager::setAllocator(nullptr);
        MemoryManager::allocate(8, "Test");
    };
    // The statement runs in a child process, so removing the allocator there doesn't affect the
    // other tests.
    EXPECT_DEATH_IF_SUPPORTED(allocateWithoutAllocator(), "MemoryManager::setAllocator");
}

} // namespace
} // namespace vek::test
