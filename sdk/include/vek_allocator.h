#pragma once

#include "vek_api.h"

namespace vek {

/// The source of the library's memory. The host installs one with `MemoryManager::setAllocator`.
///
/// Blocks must be aligned as `malloc` aligns them. Allocators themselves live on the system heap or the
/// stack, since they exist before the `MemoryManager` can serve a request.
class VEK_API Allocator {
public:
    virtual ~Allocator();

    /// `file` and `line` tell where the request was made and `type` what it is for. The texts outlive the
    /// block.
    virtual void* allocate(unsigned size, const char* file, int line, const char* type) = 0;

    /// Resizes a block, keeping its contents. A null `pointer` asks for a new block.
    virtual void* reallocate(void* pointer, unsigned size) = 0;

    virtual void deallocate(void* pointer) = 0;

    /// Releases whatever the allocator holds in reserve.
    virtual void flush() {}
};

} // namespace vek
