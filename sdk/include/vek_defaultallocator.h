#pragma once

#include "vek_allocator.h"

#include <array>

namespace vek {

/// Serves requests of up to 508 bytes from chunks of 32 equal slots, in eight size classes, and passes larger
/// ones on to another allocator. Chunks that fall empty are kept until `flush`.
class VEK_API DefaultAllocator : public Allocator {
public:
    /// All memory comes from `systemAllocator`, which must outlive this one.
    explicit DefaultAllocator(Allocator* systemAllocator);
    DefaultAllocator(const DefaultAllocator&) = delete;
    DefaultAllocator& operator=(const DefaultAllocator&) = delete;

    /// Gives back every chunk, whether or not its slots are still in use.
    ~DefaultAllocator() override;

    Allocator* getSystemAllocator() const { return m_systemAllocator; }

    void* allocate(unsigned size, const char* file, int line, const char* type) override;

    /// A size of 0 still gives a block.
    void* reallocate(void* pointer, unsigned size) override;
    void deallocate(void* pointer) override;
    void flush() override;

private:
    class ChunkListAllocator;

    std::array<ChunkListAllocator*, 8> m_sizeClasses = {};
    Allocator* m_systemAllocator;
};

} // namespace vek
