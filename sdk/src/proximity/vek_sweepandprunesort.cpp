#include "vek_sweepandprunecontext.h"

#include <limits>
#include <numeric>
#include <optional>

namespace vek::SweepAndPrune {
namespace {

/// An integer that is ordered as the float is, with one key for both zeros.
std::uint32_t keyOf(float value) {
    constexpr std::uint32_t signBit = 0x80000000;
    const auto bits = std::bit_cast<std::uint32_t>(value);
    return bits & signBit ? 0 - bits : bits | signBit;
}

/// A stable radix sort, least significant digit first. The places of all digits are counted in one pass,
/// and a digit that all keys share is skipped.
void sortByKey(RecordArray<SortEntry>& entries, RecordArray<SortEntry>& spare) {
    constexpr int digitBits = 11;
    constexpr unsigned digitCount = 1u << digitBits;
    constexpr int passCount = (std::numeric_limits<std::uint32_t>::digits + digitBits - 1) / digitBits;
    const auto digitOf = [](std::uint32_t key, int pass) { return (key >> (pass * digitBits)) % digitCount; };

    std::array<std::array<int, digitCount>, passCount> places = {};
    for (const SortEntry& entry : entries)
        for (int pass = 0; pass < passCount; ++pass)
            ++places[pass][digitOf(entry.getKey(), pass)];

    spare.resize(entries.getCount());
    for (int pass = 0; pass < passCount; ++pass) {
        std::array<int, digitCount>& passPlaces = places[pass];
        if (entries.isEmpty() || passPlaces[digitOf(entries[0].getKey(), pass)] == entries.getCount())
            continue;
        std::exclusive_scan(passPlaces.begin(), passPlaces.end(), passPlaces.begin(), 0);
        for (const SortEntry& entry : entries)
            spare[passPlaces[digitOf(entry.getKey(), pass)]++] = entry;
        entries.swap(spare);
    }
}

/// Leaves the endpoints of an axis in `sortEntries`, in the order of its list.
void sortEndpoints(Context& context, int axis) {
    const int objectCount = context.objects.getCount();
    context.sortEntries.resize(2 * objectCount);

    // The maxima go in first, and so stay ahead of equal minima.
    SortEntry* maxima = context.sortEntries.begin();
    SortEntry* minima = maxima + objectCount;
    context.objects.forEach([&](int id, const Object& object) {
        *maxima++ = {keyOf(object.box[axis].max), id, false};
        *minima++ = {keyOf(object.box[axis].min), id, true};
    });
    sortByKey(context.sortEntries, context.sortSpare);
}

/// Counts the pairs that a sweep along an axis would have to test, as its endpoints are passed in order.
class SweepTestCount {
public:
    void pass(bool isMin) {
        m_count += isMin ? std::max(m_openCount, 0) : 0;
        m_openCount += isMin ? 1 : -1;
    }

    std::int64_t get() const { return m_count; }

private:
    std::int64_t m_count = 0;
    int m_openCount = 0; // Negative among the objects without a box, whose maxima come first.
};

/// Leaves the endpoints of an axis in `sortEntries` and returns the number of sweep tests along it, if its
/// list is in the order that a sort would give it, as it is along an axis on which no endpoint has passed
/// another. Otherwise returns nothing, having stopped at the first endpoint out of that order (among equal
/// values, a walk may leave owners out of it).
std::optional<std::int64_t> takeOrderedList(Context& context, int axis) {
    context.sortEntries.resize(2 * context.objects.getCount());
    SortEntry* const begin = context.sortEntries.begin();
    SortEntry* const end = context.sortEntries.end();
    SortEntry* entry = begin;
    SweepTestCount testCount;
    Endpoint* endpoint = context.axes[axis].head;
    // By now every endpoint caches the end of its box, the moved ones since this processing began.
    for (; endpoint && entry != end; endpoint = endpoint->next) {
        *entry = {keyOf(endpoint->ownCached), static_cast<int>(endpoint->owner), endpoint->isMin != 0};
        if (entry != begin && entry->order < entry[-1].order)
            return std::nullopt;
        endpoint->value = endpoint->ownCached;
        testCount.pass(entry->isMin());
        ++entry;
    }
    if (endpoint || entry != end)
        return std::nullopt;
    return testCount.get();
}

/// Links the endpoints of an axis in the order of `sortEntries`, and returns the number of pairs that a sweep
/// along them would have to test.
std::int64_t relinkEndpoints(Context& context, int axis) {
    Endpoint** link = &context.axes[axis].head;
    Endpoint* previous = nullptr;
    SweepTestCount testCount;
    for (const SortEntry& entry : context.sortEntries) {
        const Object& object = context.objects[entry.getOwner()];
        Endpoint* endpoint = entry.isMin() ? object.minEndpoints[axis] : object.maxEndpoints[axis];
        endpoint->value = endpoint->ownCached;
        endpoint->previous = previous;
        *link = endpoint;
        link = &endpoint->next;
        previous = endpoint;
        testCount.pass(entry.isMin());
    }
    *link = nullptr;
    return testCount.get();
}

/// Returns the axis that is cheapest to sweep along, and leaves its endpoints in `sweepOrder`.
int rebuildLists(Context& context) {
    int bestAxis = 0;
    for (int axis = 0; axis < axisCount; ++axis) {
        std::optional<std::int64_t> testCount = takeOrderedList(context, axis);
        if (!testCount) {
            sortEndpoints(context, axis);
            testCount = relinkEndpoints(context, axis);
        }
        if (axis == 0 || *testCount < context.lastSweepTests) {
            bestAxis = axis;
            context.lastSweepTests = *testCount;
            context.sweepOrder.swap(context.sortEntries);
        }
    }
    return bestAxis;
}

void removeSeparatedPairs(Context& context) {
    for (const int id : context.dirty) {
        const Object& object = context.objects[id];
        for (int index = object.overlaps.getCount() - 1; index >= 0; --index) {
            const int otherId = object.overlaps[index];
            if (!overlaps(object, context.objects[otherId]))
                context.removePair(id, otherId);
        }
    }
}

void gatherSweepBoxes(Context& context, int axis) {
    context.sweepBoxes.clear();
    for (const SortEntry& entry : context.sweepOrder) {
        if (!entry.isMin())
            continue;
        const Object& object = context.objects[entry.getOwner()];
        const auto& box = object.box;
        // Filled in place: a whole record assembled on the stack first would be copied with a stall.
        const int index = context.sweepBoxes.getCount();
        context.sweepBoxes.resize(index + 1);
        SweepBox& sweepBox = context.sweepBoxes[index];
        sweepBox.intervals = {box[axis], box[(axis + 1) % axisCount], box[(axis + 2) % axisCount]};
        sweepBox.id = entry.getOwner();
        sweepBox.isDirty = object.isDirty;
    }
}

void noteOverlap(Context& context, const SweepBox& first, const SweepBox& second) {
    if (context.objects[first.id].group == context.objects[second.id].group ||
        context.hasPair(first.id, second.id))
        return;

    // Of two new objects the walk names the later one first.
    const bool firstMoved = first.isDirty && (!second.isDirty || first.id > second.id);
    context.foundPairs.append(firstMoved ? IdPair{first.id, second.id} : IdPair{second.id, first.id});
}

void findNewPairs(Context& context) {
    context.foundPairs.clear();
    const SweepBox* const end = context.sweepBoxes.end();
    for (const SweepBox* next = context.sweepBoxes.begin(); next != end;) {
        const SweepBox box = *next++;
        for (const SweepBox* other = next; other != end && other->intervals[0].min < box.intervals[0].max;
             ++other) {
            // One branch for both axes: it is rarely taken, whereas either axis alone is unpredictable.
            const float shared = std::min(getSharedLength(box.intervals[1], other->intervals[1]),
                                          getSharedLength(box.intervals[2], other->intervals[2]));
            if (shared > 0 && (box.isDirty || other->isDirty)) [[unlikely]]
                noteOverlap(context, box, *other);
        }
    }
}

} // namespace

void sortAndSweep(Context& context) {
    const int sweepAxis = rebuildLists(context);
    removeSeparatedPairs(context);
    gatherSweepBoxes(context, sweepAxis);
    findNewPairs(context);

    // In ascending order the ids land at the ends of the overlap sets, and none has to shift.
    std::sort(context.foundPairs.begin(), context.foundPairs.end());
    for (const auto [a, b] : context.foundPairs)
        context.addPair(a, b);
}

} // namespace vek::SweepAndPrune
