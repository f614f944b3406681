#pragma once

#include "vek_api.h"

#include <cstddef>
#include <cstdint>

namespace vek {

class Allocator;
class FlushableObject;
class MemoryProfiler;

/// The door through which all of the library's dynamic memory passes.
///
/// The library installs no allocator of its own: the host calls `setAllocator` before anything that
/// allocates. Without one, the first request stops the process, with a message on the standard error
/// stream that names `setAllocator`. Sizes are 64 bits wide on every target, so that a count times an element
/// size cannot wrap on its way here; a request of 4 GiB or more fails with null and never reaches the
/// allocator.
class VEK_API MemoryManager {
public:
    MemoryManager() = delete;

    /// The host keeps ownership. A block must be freed under the allocator that handed it out.
    static void setAllocator(Allocator* allocator);
    static Allocator* getAllocator();

    /// The profiler, which may be null, sees the blocks allocated from now on. The host keeps ownership.
    static void setMemoryProfiler(MemoryProfiler* profiler);
    static MemoryProfiler* getMemoryProfiler();

    /// `file` and `type` are kept by address, so they must outlive the block.
    static void* allocate(std::uint64_t size, const char* file, int line, const char* type = "Undefined");
    static void* allocate(std::uint64_t size, const char* type = "Undefined") {
        return allocate(size, "Unknown", 0, type);
    }

    /// A null `pointer` asks for a new block. On failure the old block stays as it was.
    static void* reallocate(void* pointer, std::uint64_t size);

    /// Null is ignored.
    static void deallocate(void* pointer);

    /// Releases the library's scratch storage, then the allocator's reserves. Returns 0.
    /// Not to be called from within a step.
    static int flush(char level = 0);

    static void registerFlushableObject(FlushableObject* object);
    static void unregisterFlushableObject(FlushableObject* object);
};

} // namespace vek

/// `new`, with the place of the call passed on to the allocator.
#define VEK_NEW new (__FILE__, __LINE__)

/// Makes `new` and `delete` of a class go through the `MemoryManager`, tagged with the class's name.
/// It opens the class body and leaves the access private. An array too large to allocate comes out as null.
#define VEK_ALLOCATED(Class)                                                                                 \
public:                                                                                                      \
    VEK_ALLOCATION_OPERATORS(new, delete, #Class, false)                                                     \
    VEK_ALLOCATION_OPERATORS(new[], delete[], #Class, true)                                                  \
private:

// clang-format off
#define VEK_ALLOCATION_OPERATORS(New, Delete, tag, mayBeNull)                                                 \
    static void* operator New(std::size_t size) noexcept(mayBeNull) {                                         \
        return ::vek::MemoryManager::allocate(size, tag);                                                     \
    }                                                                                                         \
    static void* operator New(std::size_t size, const char* file, int line) noexcept(mayBeNull) {             \
        return ::vek::MemoryManager::allocate(size, file, line, tag);                                         \
    }                                                                                                         \
    static void* operator New(std::size_t, void* where) noexcept { return where; }                            \
    static void operator Delete(void* block) { ::vek::MemoryManager::deallocate(block); }                     \
    static void operator Delete(void* block, const char*, int) { ::vek::MemoryManager::deallocate(block); }   \
    static void operator Delete(void*, void*) noexcept {}
// clang-format on
