#pragma once

#include "vek_allocator.h"
#include "vek_debugallocation.h"

#include <unordered_map>

namespace vek {

/// Allocates from the system heap and helps to find leaks, overruns and stale pointers.
///
/// Every block has a record, and 32 guard bytes on either side. New memory is filled with 0xAC and freed
/// memory with 0xDC. A pointer that the allocator did not hand out is ignored. Blocks still live when the
/// allocator is destroyed stay allocated.
class VEK_API DebugAllocator : public Allocator {
public:
    void* allocate(unsigned size, const char* file, int line, const char* type) override;
    void* reallocate(void* pointer, unsigned size) override;
    void deallocate(void* pointer) override;

    /// Whether the guard bytes of all live blocks are untouched.
    bool isClean() const;

    bool isEmpty() const { return m_allocations.isEmpty(); }
    unsigned getAllocationCount() const { return m_allocations.getCount(); }

    /// The newest live block, or null.
    DebugAllocation* getFirstAllocation() const { return m_allocations.getFirst(); }

private:
    List<DebugAllocation> m_allocations;
    std::unordered_map<void*, DebugAllocation*> m_allocationAt;
};

} // namespace vek
