#include "rigidbody/vek_rbtrianglecache.h"

#include "rigidbody/shapes/vek_pointbits.h"
#include "vek_profiler.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <utility>

namespace vek {
namespace {

/// Nothing is evicted from a cache of this size.
constexpr unsigned retainedCount = 32;

/// A power of two, like every later bucket count.
constexpr unsigned initialBucketCount = 64;

/// Fibonacci hashing: the top bits of the product scatter the regularly spaced indices of a grid's patch.
unsigned bucketOf(int index, unsigned bucketCount) {
    constexpr std::uint32_t goldenRatio = 0x9E3779B9;
    return (static_cast<std::uint32_t>(index) * goldenRatio) >> (32 - std::countr_zero(bucketCount));
}

unsigned idOf(const Point& vertex) {
    const auto bits = bitsOf(vertex);
    return bits[0] + 2 * bits[1] + 3 * bits[2];
}

} // namespace

int RBTriangleCache::insertTriangle(const RBTriangle& triangle) {
    const ProfilerScope scope(ProfilerTask::DetectorTriangleCache);
    if (m_count == m_buckets.getCount())
        growBuckets();

    int slot = findLink(triangle.getIndex());
    if (slot == noSlot) {
        slot = takeFreeSlot();
        int& first = m_buckets[bucketOf(triangle.getIndex(), m_buckets.getCount())];
        m_slots[slot].next = std::exchange(first, slot);
        ++m_count;
    }

    // The geometry may have changed since this index was cached, and overwriting costs less than comparing.
    RBCachedTriangle& cached = m_slots[slot].triangle;
    cached.m_triangle = triangle;
    registerTriangle(cached);
    cached.addRef();
    return slot;
}

void RBTriangleCache::removeTriangle(int slot) {
    const ProfilerScope scope(ProfilerTask::DetectorTriangleCache);
    Slot& record = m_slots[slot];
    record.triangle.release();
    if (record.triangle.getRefCount() == 0 && !std::exchange(record.queued, true))
        m_released.push(slot);
}

void RBTriangleCache::optimize() {
    const ProfilerScope scope(ProfilerTask::DetectorTriangleCache);
    while (m_count > retainedCount && 2 * m_released.getCount() > m_count) {
        const int slot = m_released.pop();
        m_slots[slot].queued = false;
        if (getRefCount(slot) == 0)
            evict(slot);
    }
}

void RBTriangleCache::registerTriangle(RBCachedTriangle& triangle) {
    unsigned* const vertexIds = triangle.m_vertexIds;
    for (unsigned i = 0; i < 3; ++i)
        vertexIds[i] = idOf(triangle.getRBTriangle().getTriangle().getVertex(i));
    triangle.m_edgeIds[0] = vertexIds[0] + vertexIds[1];
    triangle.m_edgeIds[1] = vertexIds[0] + vertexIds[2];
    triangle.m_edgeIds[2] = vertexIds[1] + vertexIds[2];
}

/// The link that leads to the slot of a triangle index, or else the one that ends its bucket's chain.
int& RBTriangleCache::findLink(int index) {
    int* link = &m_buckets[bucketOf(index, m_buckets.getCount())];
    while (*link != noSlot && m_slots[*link].getIndex() != index)
        link = &m_slots[*link].next;
    return *link;
}

int RBTriangleCache::takeFreeSlot() {
    if (m_firstFreeSlot != noSlot)
        return std::exchange(m_firstFreeSlot, m_slots[m_firstFreeSlot].next);
    m_slots.append(Slot());
    return static_cast<int>(m_slots.getCount()) - 1;
}

void RBTriangleCache::growBuckets() {
    m_buckets.resize(std::max(initialBucketCount, 2 * m_buckets.getCount()));
    std::fill(m_buckets.begin(), m_buckets.end(), noSlot);

    // More triangles are cached than ever before, so no slot is free.
    for (unsigned slot = 0; slot < m_slots.getCount(); ++slot) {
        m_slots[slot].next = noSlot;
        findLink(m_slots[slot].getIndex()) = static_cast<int>(slot);
    }
}

void RBTriangleCache::evict(int slot) {
    Slot& record = m_slots[slot];
    findLink(record.getIndex()) = record.next;
    record.next = std::exchange(m_firstFreeSlot, slot);
    --m_count;
}

} // namespace vek
