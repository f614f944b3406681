// Replays the seeds of the fuzzers and everything that they have found.

#include "fuzz/fuzz_targets.h"
#include "support/counting_allocator.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace vek::test {
namespace {

// Runs the target on each file of the folder in every setup, and checks that no blocks are left
// over and that no request was unreasonably large.
void replay(const char* folder, void (*target)(const Bytes&)) {
    constexpr unsigned reasonableRequest = 16 << 20;
    int count = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(VEK_SOURCE_DIR) / folder)) {
        std::ifstream file(entry.path(), std::ios::binary);
        // Flushing first returns cached blocks, so that they are not counted as live.
        const auto blocksBefore = (MemoryManager::flush(), testAllocator().liveBlocks);
        SCOPED_TRACE(entry.path());
        Bytes input(std::istreambuf_iterator<char>(file), {});
        // One more space per pass takes the length through all remainders. A file of 10 bytes runs
        // with 10, 11, 12 and 13, which choose the setups 2, 3, 0 and 1.
        for (unsigned setup = 0; setup < setupCount; ++setup, input.push_back(' '))
            target(input);
        MemoryManager::flush();
        EXPECT_EQ(testAllocator().liveBlocks, blocksBefore);
        EXPECT_LT(testAllocator().largestRequest, reasonableRequest);
        ++count;
    }
    // An empty folder would otherwise pass without testing anything.
    EXPECT_GT(count, 0);
}

TEST(Corpus, Scenes) {
    replay("examples/scenes", fuzzScene);
    replay("tests/fuzz/corpus/scene", fuzzScene);
}

// Each child would keep a copy of the name, which takes a file of a megabyte to gigabytes.
TEST(Corpus, LongNamesAreNotInherited) {
    // A scene counts as having made items if its snapshot differs from that of an empty scene.
    const auto makesItems = [](const std::string& body) {
        const std::string scene = "<vek>" + body + "</vek>";
        return snapshotOfScene({scene.begin(), scene.end()}) != snapshotOfScene({});
    };
    // Two nested names of 500 letters are accepted, two of 550 are not. A single bone name of the
    // full length meets the same limit.
    for (const unsigned length : {1000, 1100}) {
        const std::string half(length / 2, 'n');
        const std::string directory = "<directory name='" + half + "'>";
        EXPECT_EQ(makesItems(directory + directory + "<rbmaterial name='m'/></directory></directory>"),
                  length == 1000);
        EXPECT_EQ(makesItems("<character><bone name='" + half + half + "'/></character>"), length == 1000);
    }
}

TEST(Corpus, Snapshots) {
    // Each scene is first turned into a snapshot, whose own length then chooses the setup.
    for (const char* folder : {"examples/scenes", "tests/fuzz/corpus/scene"})
        replay(folder, [](const Bytes& text) { fuzzSnapshot(snapshotOfScene(text)); });
    for (const Bytes& snapshot : snapshotsOfBlankItems())
        fuzzSnapshot(snapshot);
    replay("tests/fuzz/corpus/snapshot", fuzzSnapshot);
}

TEST(Corpus, Debuggers) {
    replay("tests/fuzz/corpus/debuggers", fuzzDebuggers);
}

} // namespace
} // namespace vek::test
