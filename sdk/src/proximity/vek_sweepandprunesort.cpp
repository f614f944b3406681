#include "vek_sweepandprunecontext.h"

#include <limits>
#include <numeric>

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
            ++places[pass][digitOf(entry.key, pass)];

    spare.resize(entries.getCount());
    for (int pass = 0; pass < passCount; ++pass) {
        std::array<int, digitCount>& passPlaces = places[pass];
        if (entries.isEmpty() || passPlaces[digitOf(entries[0].key, pass)] == entries.getCount())
            continue;
        std::exclusive_scan(passPlaces.begin(), passPlaces.end(), passPlaces.begin(), 0);
        for (const SortEntry& entry : entries)
            spare[passPlaces[digitOf(entry.key, pass)]++] = entry;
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
    context.objects.forEach([&](unsigned id, const Object& object) {
        *maxima++ = {keyOf(object.box[axis].max), id, false};
        *minima++ = {keyOf(object.box[axis].min), id, true};
    });
    sortByKey(context.sortEntries, context.sortSpare);
}

void relinkEndpoints(Context& context, int axis) {
    Endpoint** link = &context.axes[axis].head;
    Endpoint* previous = nullptr;
    for (const SortEntry& entry : context.sortEntries) {
        const Object& object = context.objects[entry.owner];
        Endpoint* endpoint = entry.isMin ? object.minEndpoints[axis] : object.maxEndpoints[axis];
        endpoint->value = endpoint->ownCached;
        endpoint->previous = previous;
        *link = endpoint;
        link = &endpoint->next;
        previous = endpoint;
    }
    *link = nullptr;
}

/// The number of pairs that a sweep along these endpoints would have to test.
std::int64_t countOverlappingIntervals(const RecordArray<SortEntry>& endpoints) {
    std::int64_t pairCount = 0;
    int openCount = 0; // Negative among the objects without a box, whose maxima come first.
    for (const SortEntry& entry : endpoints) {
        pairCount += entry.isMin ? std::max(openCount, 0) : 0;
        openCount += entry.isMin ? 1 : -1;
    }
    return pairCount;
}

/// Returns the axis that is cheapest to sweep along, and leaves its endpoints in `sweepOrder`.
int rebuildLists(Context& context) {
    int bestAxis = 0;
    for (int axis = 0; axis < axisCount; ++axis) {
        sortEndpoints(context, axis);
        relinkEndpoints(context, axis);
        const std::int64_t testCount = countOverlappingIntervals(context.sortEntries);
        if (axis == 0 || testCount < context.lastSweepTests) {
            bestAxis = axis;
            context.lastSweepTests = testCount;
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
    SweepBoxes& boxes = context.sweepBoxes;
    boxes.resize(context.objects.getCount());
    int index = 0;
    for (const SortEntry& entry : context.sweepOrder) {
        if (!entry.isMin)
            continue;
        const Object& object = context.objects[entry.owner];
        for (int sweepAxis = 0; sweepAxis < axisCount; ++sweepAxis) {
            const Interval& interval = object.box[(axis + sweepAxis) % axisCount];
            boxes.mins[sweepAxis][index] = interval.min;
            boxes.maxima[sweepAxis][index] = interval.max;
        }
        boxes.ids[index] = static_cast<int>(entry.owner);
        boxes.areDirty[index] = object.isDirty;
        ++index;
    }
}

/// The end of the run of boxes after `box` whose minima lie below its maximum on the sweep axis. The minima
/// ascend; the search gallops, since most runs are short.
int findRunEnd(const SweepBoxes& boxes, int box) {
    const float* const mins = boxes.mins[0].begin();
    const float max = boxes.maxima[0][box];
    const int count = boxes.getCount();
    int below = box; // The last box known to start below the maximum.
    int step = 1;
    while (below + step < count && mins[below + step] < max) {
        below += step;
        step *= 2;
    }
    const float* const last = mins + std::min(below + step, count);
    return static_cast<int>(std::lower_bound(mins + below + 1, last, max) - mins);
}

/// Positive exactly when the box overlaps the other on the two axes across the sweep.
inline float getCrossSharedLength(const SweepBoxes& boxes, int box, int other) {
    // One branch for both axes: it is rarely taken, whereas either axis alone is unpredictable.
    const auto sharedOn = [&](int axis) {
        return getSharedLength({boxes.mins[axis][box], boxes.maxima[axis][box]},
                               {boxes.mins[axis][other], boxes.maxima[axis][other]});
    };
    return std::min(sharedOn(1), sharedOn(2));
}

/// Whether the box overlaps any box of the run up to `end`, moved or not: the same test as
/// `getCrossSharedLength`, free of branches, so that the compiler may make it on several boxes at a time.
bool overlapsAnyOf(const SweepBoxes& boxes, int box, int end) {
    const Interval across1 = {boxes.mins[1][box], boxes.maxima[1][box]};
    const Interval across2 = {boxes.mins[2][box], boxes.maxima[2][box]};
    const float* const mins1 = boxes.mins[1].begin();
    const float* const maxima1 = boxes.maxima[1].begin();
    const float* const mins2 = boxes.mins[2].begin();
    const float* const maxima2 = boxes.maxima[2].begin();
    int overlapCount = 0;
    for (int other = box + 1; other < end; ++other) {
        const float shared = std::min(getSharedLength(across1, {mins1[other], maxima1[other]}),
                                      getSharedLength(across2, {mins2[other], maxima2[other]}));
        overlapCount += shared > 0;
    }
    return overlapCount > 0;
}

void noteOverlap(Context& context, int first, int second) {
    const SweepBoxes& boxes = context.sweepBoxes;
    const int firstId = boxes.ids[first];
    const int secondId = boxes.ids[second];
    if (context.objects[firstId].group == context.objects[secondId].group ||
        context.hasPair(firstId, secondId))
        return;

    // Of two new objects the walk names the later one first.
    const bool firstMoved = boxes.areDirty[first] && (!boxes.areDirty[second] || firstId > secondId);
    context.foundPairs.append(firstMoved ? IdPair{firstId, secondId} : IdPair{secondId, firstId});
}

void findNewPairs(Context& context) {
    context.foundPairs.clear();
    const SweepBoxes& boxes = context.sweepBoxes;
    for (int box = 0; box < boxes.getCount(); ++box) {
        const int end = findRunEnd(boxes, box);
        if (!overlapsAnyOf(boxes, box, end)) [[likely]]
            continue;
        for (int other = box + 1; other < end; ++other) {
            if (getCrossSharedLength(boxes, box, other) > 0 && (boxes.areDirty[box] || boxes.areDirty[other]))
                noteOverlap(context, box, other);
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
