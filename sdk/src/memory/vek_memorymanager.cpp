/*
 * Routes memory requests to one installed allocator and reports the successful ones to an optional
 * profiler. It also keeps a linked list of objects that can give up memory when asked. An
 * allocator has to be installed before the first allocation, as the program otherwise aborts.
 */
#include "vek_memorymanager.h"

#include "vek_allocator.h"
#include "vek_flushableobject.h"
#include "vek_memoryprofiler.h"

#include <cstdio>
#include <cstdlib>
#include <limits>

namespace vek {
namespace {

// Allocators take an unsigned size, so a larger 64-bit request is refused instead of being cut
// short.
constexpr std::uint64_t largestRequest = std::numeric_limits<unsigned>::max();

Allocator* s_allocator = nullptr;
MemoryProfiler* s_profiler = nullptr;
FlushableObject* s_firstFlushable = nullptr;

// Nothing can be allocated, not even a message on a debug stream, and nothing sound can be handed back.
[[noreturn]] void stopWithoutAllocator() {
    std::fputs("vek: no allocator is installed; call MemoryManager::setAllocator before anything that "
               "allocates\n",
               stderr);
    std::abort();
}

Allocator& installedAllocator() {
    if (!s_allocator)
        stopWithoutAllocator();
    return *s_allocator;
}

} // namespace

Allocator::~Allocator() = default;

FlushableObject::~FlushableObject() = default;

// Blocks are released through whichever allocator is installed at that time, so change it only
// when no blocks of the old one are live.
void MemoryManager::setAllocator(Allocator* allocator) {
    s_allocator = allocator;
}

Allocator* MemoryManager::getAllocator() {
    return s_allocator;
}

void MemoryManager::setMemoryProfiler(MemoryProfiler* profiler) {
    s_profiler = profiler;
}

MemoryProfiler* MemoryManager::getMemoryProfiler() {
    return s_profiler;
}

void* MemoryManager::allocate(std::uint64_t size, const char* file, int line, const char* type) {
    if (size > largestRequest)
        return nullptr;
    void* block = installedAllocator().allocate(static_cast<unsigned>(size), file, line, type);
    if (s_profiler && block)
        s_profiler->allocate(block, static_cast<unsigned>(size), file, line, type);
    return block;
}

void* MemoryManager::reallocate(void* pointer, std::uint64_t size) {
    if (size > largestRequest)
        return nullptr;
    void* block = installedAllocator().reallocate(pointer, static_cast<unsigned>(size));
    // The old pointer serves only to identify the block here, as its memory may already be gone.
    if (s_profiler && block)
        s_profiler->reallocate(pointer, block, static_cast<unsigned>(size));
    return block;
}

void MemoryManager::deallocate(void* pointer) {
    // Returning first lets a null pointer through even when no allocator is installed.
    if (!pointer)
        return;
    if (s_profiler)
        s_profiler->deallocate(pointer);
    installedAllocator().deallocate(pointer);
}

int MemoryManager::flush(char level) {
    // Objects go first, so that the allocator can hand back what they release. `m_next` is read
    // after the call, so an object must survive its own flush.
    for (FlushableObject* object = s_firstFlushable; object; object = object->m_next)
        object->flush(level);
    if (s_allocator)
        s_allocator->flush();
    return 0;
}

// Adds at the front, so the latest object is flushed first. Registering the first object again
// would link it to itself and make `flush` loop forever.
void MemoryManager::registerFlushableObject(FlushableObject* object) {
    object->m_next = s_firstFlushable;
    object->m_previous = nullptr;
    if (s_firstFlushable)
        s_firstFlushable->m_previous = object;
    s_firstFlushable = object;
}

// The object must be on the list: without a predecessor it is taken for the first, and the head is
// overwritten with its `m_next`.
void MemoryManager::unregisterFlushableObject(FlushableObject* object) {
    if (object->m_next)
        object->m_next->m_previous = object->m_previous;
    (object->m_previous ? object->m_previous->m_next : s_firstFlushable) = object->m_next;
}

} // namespace vek
