#pragma once

#include "vek_profilingallocation.h"
#include "vek_profilingallocationtype.h"

#include <unordered_map>

namespace vek {

/// Keeps a record of every live block and totals for every allocation type, on the system heap.
///
/// The host installs it with `MemoryManager::setMemoryProfiler`. Blocks from before that are ignored.
class VEK_API MemoryProfiler {
public:
    MemoryProfiler() = default;
    MemoryProfiler(const MemoryProfiler&) = delete;
    MemoryProfiler& operator=(const MemoryProfiler&) = delete;
    virtual ~MemoryProfiler();

    virtual void allocate(void* pointer, unsigned size, const char* file, int line, const char* type);

    /// A null `oldPointer` records a new block of the type "Realloc data".
    virtual void reallocate(void* oldPointer, void* newPointer, unsigned size);
    virtual void deallocate(void* pointer);

    unsigned getAllocationCount() const { return m_allocations.getCount(); }
    bool isEmpty() const { return m_allocations.isEmpty(); }

    /// The newest of each kind of record, or null.
    ProfilingAllocation* getFirstAllocation() const { return m_allocations.getFirst(); }
    ProfilingAllocationType* getFirstAllocationType() const { return m_types.getFirst(); }

    /// The totals of the type with that hash, or null.
    ProfilingAllocationType* findAllocationType(int type) const;

    /// Whether anything has been recorded since `clearDirty`, which clears the types' flags too.
    bool isDirty() const { return m_dirty; }
    void clearDirty();

private:
    void tally(const ProfilingAllocation& allocation, int sign);

    List<ProfilingAllocation> m_allocations;
    List<ProfilingAllocationType> m_types;
    std::unordered_map<void*, ProfilingAllocation*> m_allocationAt;
    bool m_dirty = false;
};

} // namespace vek
