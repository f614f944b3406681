// The entry point for libFuzzer. The build names one of the functions of fuzz_targets.h as VEK_FUZZ_TARGET.

#include "fuzz/fuzz_targets.h"
#include "support/counting_allocator.h"

#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vek;
    test::CountingAllocator allocator;
    MemoryManager::setAllocator(&allocator);
    test::VEK_FUZZ_TARGET({data, data + size});
    MemoryManager::flush();
    if (allocator.liveBlocks != 0) {
        std::fprintf(stderr, "%td blocks have leaked.\n", allocator.liveBlocks);
        std::abort();
    }
    return 0;
}
