// Replays the seeds of the fuzzers and everything that they have found.

#include "fuzz/fuzz_targets.h"
#include "support/counting_allocator.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace vek::test {
namespace {

void replay(const char* folder, void (*target)(const Bytes&)) {
    constexpr unsigned reasonableRequest = 16 << 20;
    int count = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(VEK_SOURCE_DIR) / folder)) {
        std::ifstream file(entry.path(), std::ios::binary);
        const auto blocksBefore = (MemoryManager::flush(), testAllocator().liveBlocks);
        target(Bytes(std::istreambuf_iterator<char>(file), {}));
        MemoryManager::flush();
        EXPECT_EQ(testAllocator().liveBlocks, blocksBefore) << entry.path();
        EXPECT_LT(testAllocator().largestRequest, reasonableRequest) << entry.path();
        ++count;
    }
    EXPECT_GT(count, 0);
}

TEST(Corpus, Scenes) {
    replay("examples/scenes", fuzzScene);
    replay("tests/fuzz/corpus/scene", fuzzScene);
}

TEST(Corpus, Snapshots) {
    replay("examples/scenes", [](const Bytes& text) { fuzzSnapshot(snapshotOfScene(text)); });
    replay("tests/fuzz/corpus/snapshot", fuzzSnapshot);
}

TEST(Corpus, Debuggers) {
    replay("tests/fuzz/corpus/debuggers", fuzzDebuggers);
}

} // namespace
} // namespace vek::test
