#pragma once

#include "vek_sweepandprunecontainers.h"

#include <array>
#include <cfloat>
#include <compare>
#include <memory>

namespace vek::SweepAndPrune {

constexpr int axisCount = 3;

/// Both ends of an object that has no box. Every real endpoint lies above, so it overlaps nothing.
constexpr float nowhere = -FLT_MAX;

struct Interval {
    float min = nowhere;
    float max = nowhere;
};

/// Positive exactly when the intervals overlap.
inline float getSharedLength(const Interval& a, const Interval& b) {
    return std::min(a.max, b.max) - std::max(a.min, b.min);
}

/// A node of an axis list.
///
/// A list ascends by `value`, with maxima before minima of the same value. A minimum therefore comes before
/// another object's maximum exactly when it is strictly less, and the overlap of two intervals cannot begin
/// or end without one of their endpoints passing another.
struct Endpoint {
    Endpoint* next;
    Endpoint* previous;
    float value;
    unsigned owner : 31;
    unsigned isMin : 1;
    /// Where this endpoint and the other end of its interval will be when the processing is over. Pairs are
    /// decided on these, so it does not matter which objects have moved already.
    float ownCached;
    float oppositeCached;
    int poolSlot;
};

/// Endpoints in chunks, which never move and are kept until the pool goes.
class EndpointPool {
public:
    ~EndpointPool() {
        for (Endpoint* chunk : m_chunks)
            s_memory.release(chunk);
    }

    Endpoint* allocate(int owner, bool isMin) {
        const int slot = m_slots.take();
        if (slot / chunkSize == m_chunks.getCount())
            m_chunks.append(static_cast<Endpoint*>(s_memory.allocate(chunkSize * sizeof(Endpoint))));
        Endpoint* endpoint = m_chunks[slot / chunkSize] + slot % chunkSize;
        *endpoint = {nullptr, nullptr, nowhere, static_cast<unsigned>(owner), isMin, nowhere, nowhere, slot};
        return endpoint;
    }

    void release(const Endpoint& endpoint) { m_slots.release(endpoint.poolSlot); }

private:
    static constexpr int chunkSize = SlotBitmap::slotsPerMask;

    RecordArray<Endpoint*> m_chunks;
    SlotBitmap m_slots;
};

struct Axis {
    EndpointPool endpoints;
    Endpoint* head = nullptr;

    /// A null `previous` stands for the front of the list.
    void linkAfter(Endpoint* previous, Endpoint& endpoint) {
        Endpoint*& link = previous ? previous->next : head;
        endpoint.previous = previous;
        endpoint.next = link;
        if (link)
            link->previous = &endpoint;
        link = &endpoint;
    }

    void unlink(const Endpoint& endpoint) {
        (endpoint.previous ? endpoint.previous->next : head) = endpoint.next;
        if (endpoint.next)
            endpoint.next->previous = endpoint.previous;
    }
};

struct Object {
    std::array<Interval, axisCount> box; ///< As last set; the lists catch up in the next processing.
    std::uintptr_t group = 0;
    void* user = nullptr;
    bool isDirty = false;
    bool isRemoved = false;
    IdSet overlaps;
    std::array<Endpoint*, axisCount> minEndpoints = {};
    std::array<Endpoint*, axisCount> maxEndpoints = {};
};

inline bool overlaps(const Object& a, const Object& b) {
    return std::min({getSharedLength(a.box[0], b.box[0]), getSharedLength(a.box[1], b.box[1]),
                     getSharedLength(a.box[2], b.box[2])}) > 0;
}

/// Objects by id. Creating one may move the others.
class ObjectPool {
public:
    ~ObjectPool() {
        forEach([](int, Object& object) { std::destroy_at(&object); });
    }

    int getCount() const { return m_slots.getUsedCount(); }
    bool contains(int id) const { return m_slots.isUsed(id); }
    Object& operator[](int id) const { return m_objects[id]; }

    int create() {
        const int id = m_slots.take();
        m_objects.resize(std::max(m_objects.getCount(), id + 1));
        std::construct_at(&m_objects[id]);
        return id;
    }

    void release(int id) {
        std::destroy_at(&m_objects[id]);
        m_slots.release(id);
    }

    template <typename Visit>
    void forEach(Visit visit) const {
        m_slots.forEachUsed([&](int id) { visit(id, m_objects[id]); });
    }

private:
    RecordArray<Object> m_objects;
    SlotBitmap m_slots;
};

/// An endpoint while its axis is being sorted, as one integer that ascends in the order that a sort gives the
/// list: by value, maxima before minima of the same value, and then by owner.
struct SortEntry {
    /// The key fills the upper half, the kind the top bit of the lower one and the owner the rest.
    static constexpr int keyShift = 32;
    static constexpr int kindShift = 31;
    static constexpr std::uint64_t ownerMask = (std::uint64_t{1} << kindShift) - 1;

    std::uint64_t order;

    SortEntry(std::uint32_t key, int owner, bool isMin)
        : order(std::uint64_t{key} << keyShift | std::uint64_t{isMin} << kindShift |
                static_cast<std::uint32_t>(owner)) {}

    std::uint32_t getKey() const { return static_cast<std::uint32_t>(order >> keyShift); }
    int getOwner() const { return static_cast<int>(order & ownerMask); }
    bool isMin() const { return (order >> kindShift & 1) != 0; }
};

/// A box with its axes rotated so that the sweep runs along the first.
struct SweepBox {
    std::array<Interval, axisCount> intervals;
    int id;
    bool isDirty;
};

struct IdPair {
    int a;
    int b;

    auto operator<=>(const IdPair&) const = default;
};

struct Context {
    ObjectPool objects;
    std::array<Axis, axisCount> axes;
    RecordArray<int> dirty;
    RecordArray<int> removals;
    RecordArray<PairRecord> addedPairs;
    RecordArray<PairRecord> removedPairs;
    RecordArray<PairRecord> overlapResults;

    RecordArray<SortEntry> sortEntries;
    RecordArray<SortEntry> sortSpare;
    RecordArray<SortEntry> sweepOrder;
    RecordArray<SweepBox> sweepBoxes;
    RecordArray<IdPair> foundPairs;
    std::int64_t lastSweepTests = 0;

    PairRecord makeRecord(int a, int b) const { return {a, objects[a].user, b, objects[b].user, nullptr}; }

    bool hasPair(int a, int b) const {
        // A floor overlaps thousands of objects, which overlap little else.
        const IdSet& ofA = objects[a].overlaps;
        const IdSet& ofB = objects[b].overlaps;
        return ofA.getCount() < ofB.getCount() ? ofA.contains(b) : ofB.contains(a);
    }

    void addPair(int a, int b) {
        if (!objects[a].overlaps.insert(b))
            return;
        objects[b].overlaps.insert(a);
        addedPairs.append(makeRecord(a, b));
    }

    void removePair(int a, int b) {
        if (!objects[a].overlaps.remove(b))
            return;
        objects[b].overlaps.remove(a);
        removedPairs.append(makeRecord(a, b));
    }
};

/// Moves the endpoints of the dirty objects to their places, and updates the pairs on the way. Gives up and
/// returns false once it is on course to pass more than `budget` endpoints; the pairs it has changed by then
/// are right.
bool walkEndpoints(Context& context, std::int64_t budget);

/// Rebuilds the lists from the boxes, whatever their state, and updates the pairs of the dirty objects.
void sortAndSweep(Context& context);

} // namespace vek::SweepAndPrune
