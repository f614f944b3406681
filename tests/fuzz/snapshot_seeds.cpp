// Writes the seeds of the snapshot fuzzer:  snapshot_seeds FOLDER SCENE...

#include "fuzz/fuzz_targets.h"
#include "support/counting_allocator.h"

#include <filesystem>
#include <fstream>

// Collects the snapshots of blank items and then those of the given scenes, and writes them to the
// folder under running numbers, replacing files of the same name.
int main(int argc, char** argv) {
    using namespace vek::test;
    // Static, so that the allocator still exists after main has returned.
    static CountingAllocator allocator;
    vek::MemoryManager::setAllocator(&allocator);

    std::vector<Bytes> seeds = snapshotsOfBlankItems();
    for (int i = 2; i < argc; ++i) {
        std::ifstream scene(argv[i], std::ios::binary);
        seeds.push_back(snapshotOfScene(Bytes(std::istreambuf_iterator<char>(scene), {})));
    }
    for (std::size_t i = 0; i < seeds.size(); ++i) {
        std::ofstream file(std::filesystem::path(argv[1]) / ("seed-" + std::to_string(i)), std::ios::binary);
        std::copy(seeds[i].begin(), seeds[i].end(), std::ostreambuf_iterator<char>(file));
    }
    vek::MemoryManager::flush();
}
