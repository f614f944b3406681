/*
 * Runs the tests on a counting allocator, which `main` installs before anything else so that the
 * library blocks allocated later are counted. The listener compares the live blocks at the start
 * and the end of each test, after a flush.
 */
#include "support/counting_allocator.h"

#include <gtest/gtest.h>

namespace vek::test {

CountingAllocator& testAllocator() {
    static CountingAllocator allocator;
    return allocator;
}

namespace {

/// Fails every test that leaks library memory.
class LeakCheck : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override {
        m_blocksAtStart = testAllocator().liveBlocks;
        testAllocator().largestRequest = 0;
    }

    void OnTestEnd(const testing::TestInfo&) override {
        MemoryManager::flush();
        EXPECT_EQ(testAllocator().liveBlocks, m_blocksAtStart) << "The test leaked library memory.";
    }

    std::ptrdiff_t m_blocksAtStart = 0;
};

} // namespace
} // namespace vek::test

int main(int argc, char** argv) {
    vek::MemoryManager::setAllocator(&vek::test::testAllocator());
    testing::InitGoogleTest(&argc, argv);
    // GoogleTest takes ownership of the listener and deletes it.
    testing::UnitTest::GetInstance()->listeners().Append(new vek::test::LeakCheck);
    return RUN_ALL_TESTS();
}
