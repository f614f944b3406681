/*
 * Surrounds each block with guard bytes, so that writes just outside it can be found later. A
 * record per block is kept both in a list, which the check walks, and in a map from the caller's
 * pointer, which finds it again. The two must change together.
 */
#include "vek_debugallocator.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

namespace vek {
namespace {

constexpr unsigned char freshByte = 0xAC;
constexpr unsigned char freedByte = 0xDC;

// A plain call would be optimized away, as a store to memory that is about to be freed.
void* (*const volatile fillForCertain)(void*, int, std::size_t) = std::memset;

} // namespace

// Looks at the guards on both sides of the contents, not at the contents.
bool DebugAllocation::isClean() const {
    const auto isIntact = [](const unsigned char* guard) {
        return std::all_of(guard, guard + guardSize, [](unsigned char byte) { return byte == freshByte; });
    };
    return isIntact(m_guardedBlock) && isIntact(m_guardedBlock + guardSize + m_size);
}

// Moves the record, and as much of its contents as fits, to a new block.
bool DebugAllocation::takeNewBlock(unsigned size) {
    if (size > std::numeric_limits<unsigned>::max() - 2 * guardSize)
        return false;
    auto* block = static_cast<unsigned char*>(std::malloc(size + 2 * guardSize));
    if (!block)
        return false;

    // Fills the guards and the contents alike, so it has to precede the copy.
    std::memset(block, freshByte, size + 2 * guardSize);
    if (m_guardedBlock)
        std::memcpy(block + guardSize, getPointer(), std::min(m_size, size));
    // The old block is freed only now, so a failure above leaves the record and its contents as
    // they were.
    std::free(std::exchange(m_guardedBlock, block));
    m_size = size;
    return true;
}

void* DebugAllocator::allocate(unsigned size, const char* file, int line, const char*) {
    std::unique_ptr<DebugAllocation> allocation(new DebugAllocation(file, line));
    if (!allocation->takeNewBlock(size))
        return nullptr;
    void* pointer = allocation->getPointer();
    m_allocationAt[pointer] = allocation.get();
    m_allocations.prepend(allocation.release());
    return pointer;
}

void* DebugAllocator::reallocate(void* pointer, unsigned size) {
    if (!pointer)
        return allocate(size, __FILE__, __LINE__, "Realloc data");

    const auto found = m_allocationAt.find(pointer);
    if (found == m_allocationAt.end() || !found->second->takeNewBlock(size))
        return nullptr;
    // The block has moved, so its entry needs a new key. Extracting it reuses the map's node.
    auto entry = m_allocationAt.extract(found);
    entry.key() = entry.mapped()->getPointer();
    return m_allocationAt.insert(std::move(entry)).position->first;
}

void DebugAllocator::deallocate(void* pointer) {
    // A null or unknown pointer has no entry and is ignored.
    const auto entry = m_allocationAt.extract(pointer);
    if (!entry)
        return;
    // Deletes the record on return, after it has left the list and its block has been freed.
    const std::unique_ptr<DebugAllocation> allocation(entry.mapped());
    m_allocations.remove(allocation.get());
    fillForCertain(allocation->m_guardedBlock, freedByte,
                   allocation->m_size + 2 * DebugAllocation::guardSize);
    std::free(allocation->m_guardedBlock);
}

bool DebugAllocator::isClean() const {
    return std::all_of(m_allocations.begin(), m_allocations.end(),
                       [](const DebugAllocation* allocation) { return allocation->isClean(); });
}

} // namespace vek
