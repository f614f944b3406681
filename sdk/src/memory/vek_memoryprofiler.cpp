#include "vek_memoryprofiler.h"

#include <memory>

namespace vek {
namespace {

// Hosts pass these numbers to findAllocationType, so the formula is fixed.
int hashType(const char* name) {
    constexpr unsigned weightStep = 377;
    unsigned hash = 0;
    for (unsigned weight = 1; *name != '\0'; ++name, weight += weightStep)
        hash += static_cast<signed char>(*name) * weight;
    return static_cast<int>(hash);
}

template <typename Record>
void deleteAll(List<Record>& records) {
    while (Record* record = records.getFirst()) {
        records.remove(record);
        delete record;
    }
}

} // namespace

MemoryProfiler::~MemoryProfiler() {
    deleteAll(m_allocations);
    deleteAll(m_types);
}

void MemoryProfiler::allocate(void* pointer, unsigned size, const char* file, int line, const char* type) {
    const int hash = hashType(type);
    if (!findAllocationType(hash))
        m_types.prepend(new ProfilingAllocationType(hash, type));

    auto* allocation = new ProfilingAllocation(pointer, size, file, line, hash);
    m_allocations.prepend(allocation);
    m_allocationAt[pointer] = allocation;
    tally(*allocation, +1);
}

void MemoryProfiler::reallocate(void* oldPointer, void* newPointer, unsigned size) {
    if (!oldPointer)
        return allocate(newPointer, size, __FILE__, __LINE__, "Realloc data");

    const auto entry = m_allocationAt.extract(oldPointer);
    if (!entry)
        return;
    ProfilingAllocation* allocation = entry.mapped();
    tally(*allocation, -1);
    allocation->setPointer(newPointer);
    allocation->setSize(size);
    m_allocationAt[newPointer] = allocation;
    tally(*allocation, +1);
}

void MemoryProfiler::deallocate(void* pointer) {
    const auto entry = m_allocationAt.extract(pointer);
    if (!entry)
        return;
    const std::unique_ptr<ProfilingAllocation> allocation(entry.mapped());
    m_allocations.remove(allocation.get());
    tally(*allocation, -1);
}

ProfilingAllocationType* MemoryProfiler::findAllocationType(int type) const {
    for (ProfilingAllocationType* candidate : m_types)
        if (candidate->getType() == type)
            return candidate;
    return nullptr;
}

void MemoryProfiler::clearDirty() {
    m_dirty = false;
    for (ProfilingAllocationType* type : m_types)
        type->clearDirty();
}

void MemoryProfiler::tally(const ProfilingAllocation& allocation, int sign) {
    ProfilingAllocationType* type = findAllocationType(allocation.getType());
    type->m_count += sign;
    type->m_bytes += sign * allocation.getSize();
    type->m_dirty = m_dirty = true;
}

} // namespace vek
