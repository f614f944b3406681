#pragma once

#include "vek_allocator.h"
#include "vek_memorymanager.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>

namespace vek::test {

/// Counts blocks and passes straight to `malloc`, so that the address sanitizer sees every overrun.
class CountingAllocator : public Allocator {
public:
    void* allocate(unsigned size, const char*, int, const char*) override {
        return reallocate(nullptr, size);
    }

    void* reallocate(void* pointer, unsigned size) override {
        ++requests;
        largestRequest = std::max(largestRequest, size);
        liveBlocks += pointer ? 0 : 1;
        return std::realloc(pointer, std::max(size, 1u));
    }

    void deallocate(void* pointer) override {
        --liveBlocks;
        std::free(pointer);
    }

    std::ptrdiff_t liveBlocks = 0;
    std::size_t requests = 0;
    unsigned largestRequest = 0;
};

/// The allocator that every test starts with. A test that leaves one of its blocks behind fails.
CountingAllocator& testAllocator();

/// Puts another allocator in charge for a scope. Scratch storage is released at both ends, so that no block
/// goes back to an allocator that did not hand it out.
class ScopedAllocator {
public:
    explicit ScopedAllocator(Allocator& allocator) { install(&allocator); }
    ~ScopedAllocator() { install(m_previous); }

private:
    static void install(Allocator* allocator) {
        MemoryManager::flush();
        MemoryManager::setAllocator(allocator);
    }

    Allocator* m_previous = MemoryManager::getAllocator();
};

} // namespace vek::test
