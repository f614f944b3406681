#pragma once

#include "rigidbody/vek_rbcachedtriangle.h"
#include "vek_array.h"
#include "vek_queue.h"

namespace vek {

/// The triangles of one geometry that detectors and casts hold on to, each stored once in a stable slot.
///
/// A released triangle is evicted lazily, so one that is wanted again soon still has its slot. The cache
/// checks nothing: every `removeTriangle` must match an earlier `insertTriangle`. A copy has the same slots
/// and counts.
class VEK_API RBTriangleCache {
    VEK_ALLOCATED(RBTriangleCache)

public:
    /// Locks a triangle and returns its slot. If its index is cached already, that entry is brought up to
    /// date.
    int insertTriangle(const RBTriangle& triangle);

    /// Gives up one lock on a slot.
    void removeTriangle(int slot);

    /// The address holds until the next `insertTriangle`.
    const RBCachedTriangle* getCachedTriangle(int slot) const { return &m_slots[slot].triangle; }

    /// Evicts the longest released triangles while more than 32 are cached and over half of them were
    /// released.
    void optimize();

    /// The number of cached triangles, locked or not.
    unsigned getCount() const { return m_count; }

    /// The number of locks on a slot.
    unsigned getRefCount(int slot) const { return m_slots[slot].triangle.getRefCount(); }

protected:
    /// Computes the vertex and edge ids.
    void registerTriangle(RBCachedTriangle& triangle);

private:
    static constexpr int noSlot = -1;

    struct Slot {
        RBCachedTriangle triangle;
        int next = noSlot; ///< In its bucket, or in the free list.
        bool queued = false;

        int getIndex() const { return triangle.getRBTriangle().getIndex(); }
    };

    int& findLink(int index);
    int takeFreeSlot();
    void growBuckets();
    void evict(int slot);

    Array<Slot> m_slots;
    Array<int> m_buckets;  ///< The first slot of each chain of a hash table over the triangle indices.
    Queue<int> m_released; ///< Slots, oldest first and each at most once; some may be locked again.
    int m_firstFreeSlot = noSlot;
    unsigned m_count = 0;
};

} // namespace vek
