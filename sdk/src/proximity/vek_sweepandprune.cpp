#include "vek_sweepandprune.h"

#include "vek_point.h"
#include "vek_sweepandprunecontext.h"
#include "vek_vector.h"

#include <cmath>
#include <functional>
#include <limits>

namespace vek::SweepAndPrune {

AllocationFunctions s_memory;

namespace {

Context* s_context = nullptr;

/// Never empty, always finite and always above `nowhere`, however large the numbers are.
Interval makeInterval(float centre, float halfExtent) {
    constexpr float limit = 0x1.FFFFFCp127f; // The float before FLT_MAX.
    halfExtent = std::max(halfExtent, FLT_EPSILON);
    const float min = std::clamp(centre - halfExtent, -limit, limit);
    const float max = std::min(centre + halfExtent, FLT_MAX);
    return {min, max > min ? max : std::nextafter(min, FLT_MAX)};
}

std::array<Interval, axisCount> makeBox(const Point& centre, const Vector& halfExtents) {
    std::array<Interval, axisCount> box;
    for (int axis = 0; axis < axisCount; ++axis) {
        if (!std::isfinite(centre[axis]) || std::isnan(halfExtents[axis]))
            return {};
        box[axis] = makeInterval(centre[axis], halfExtents[axis]);
    }
    return box;
}

void releaseEndpoint(Axis& axis, const Endpoint& endpoint) {
    axis.unlink(endpoint);
    axis.endpoints.release(endpoint);
}

void applyRemovals(Context& context) {
    // In descending order the ids leave from the ends of the overlap sets, and few have to shift.
    std::sort(context.removals.begin(), context.removals.end(), std::greater());
    for (const int id : context.removals) {
        const Object& object = context.objects[id];
        for (int axis = 0; axis < axisCount; ++axis) {
            releaseEndpoint(context.axes[axis], *object.minEndpoints[axis]);
            releaseEndpoint(context.axes[axis], *object.maxEndpoints[axis]);
        }
        for (const int partnerId : object.overlaps) {
            Object& partner = context.objects[partnerId];
            if (!partner.isRemoved)
                partner.overlaps.remove(id);
        }
    }
    for (const int id : context.removals)
        context.objects.release(id);
    context.removals.clear();
}

/// Ids are listed as their boxes are set, and put in order once, here: cheaper than keeping a sorted set.
void orderDirtyObjects(Context& context) {
    RecordArray<int>& dirty = context.dirty;
    int* end =
        std::remove_if(dirty.begin(), dirty.end(), [&](int id) { return !context.objects.contains(id); });
    dirty.resize(static_cast<int>(end - dirty.begin()));
    if (std::is_sorted(dirty.begin(), end))
        return;

    // Once more than one object in `scanRatio` has moved, one pass over every object's flag lists the same
    // ids in order, sooner than a sort.
    constexpr int scanRatio = 4;
    if (dirty.getCount() > context.objects.getCount() / scanRatio) {
        int* next = dirty.begin();
        context.objects.forEach([&](int id, const Object& object) {
            if (object.isDirty)
                *next++ = id;
        });
        return;
    }
    std::sort(dirty.begin(), end);
}

void refreshCachedValues(const Object& object) {
    for (int axis = 0; axis < axisCount; ++axis) {
        Endpoint& min = *object.minEndpoints[axis];
        Endpoint& max = *object.maxEndpoints[axis];
        min.ownCached = max.oppositeCached = object.box[axis].min;
        max.ownCached = min.oppositeCached = object.box[axis].max;
    }
}

/// What sorting and sweeping would cost, in endpoints passed. One object cannot exceed it: it passes at most
/// twelve endpoints of every other.
std::int64_t estimateSortCost(const Context& context) {
    constexpr std::int64_t fixedCost = 4096;
    constexpr std::int64_t costPerObject = 16;
    constexpr std::int64_t sweepTestsPerEndpoint = 4;
    return fixedCost + costPerObject * context.objects.getCount() +
           context.lastSweepTests / sweepTestsPerEndpoint;
}

void moveDirtyObjects(Context& context, Method method) {
    orderDirtyObjects(context);
    for (const int id : context.dirty)
        refreshCachedValues(context.objects[id]);

    const std::int64_t budget =
        method == Method::Walk ? std::numeric_limits<std::int64_t>::max() : estimateSortCost(context);
    if (method == Method::Sort || !walkEndpoints(context, budget))
        sortAndSweep(context);

    for (const int id : context.dirty)
        context.objects[id].isDirty = false;
    context.dirty.clear();
}

void linkRecords(RecordArray<PairRecord>& records) {
    for (int index = 1; index < records.getCount(); ++index)
        records[index - 1].next = &records[index];
}

const PairRecord* firstOf(const RecordArray<PairRecord>& records) {
    return records.isEmpty() ? nullptr : records.begin();
}

} // namespace

void setAllocator(AllocateFunction allocate, ReleaseFunction release, ReallocateFunction reallocate) {
    s_memory = {allocate, release, reallocate};
}

Context* createContext() {
    s_context = std::construct_at(static_cast<Context*>(s_memory.allocate(sizeof(Context))));
    return s_context;
}

void destroyContext(Context* context) {
    if (context == s_context)
        s_context = nullptr;
    std::destroy_at(context);
    s_memory.release(context);
}

void selectContext(Context* context) {
    s_context = context;
}

int createObject() {
    const int id = s_context->objects.create();
    Object& object = s_context->objects[id];
    object.group = static_cast<std::uintptr_t>(id);
    for (int index = 0; index < axisCount; ++index) {
        Axis& axis = s_context->axes[index];
        Endpoint* min = object.minEndpoints[index] = axis.endpoints.allocate(id, true);
        Endpoint* max = object.maxEndpoints[index] = axis.endpoints.allocate(id, false);
        axis.linkAfter(nullptr, *min);
        axis.linkAfter(min, *max);
    }
    return id;
}

void removeObject(int id) {
    if (!std::exchange(s_context->objects[id].isRemoved, true))
        s_context->removals.append(id);
}

void setUserData(int id, void* user) {
    s_context->objects[id].user = user;
}

void* getUserData(int id) {
    return s_context->objects.contains(id) ? s_context->objects[id].user : nullptr;
}

void setGroup(int id, std::uintptr_t group) {
    s_context->objects[id].group = group;
}

void setBox(int id, const Point& centre, const Vector& halfExtents) {
    Object& object = s_context->objects[id];
    object.box = makeBox(centre, halfExtents);
    if (!std::exchange(object.isDirty, true))
        s_context->dirty.append(id);
}

void process(Method method) {
    Context& context = *s_context;
    context.addedPairs.clear();
    context.removedPairs.clear();
    applyRemovals(context);
    moveDirtyObjects(context, method);
    linkRecords(context.addedPairs);
    linkRecords(context.removedPairs);
}

bool hasEvents() {
    return getFirstAddedPair() || getFirstRemovedPair();
}

const PairRecord* getFirstAddedPair() {
    return firstOf(s_context->addedPairs);
}

const PairRecord* getFirstRemovedPair() {
    return firstOf(s_context->removedPairs);
}

bool hasPair(int a, int b) {
    return s_context->hasPair(a, b);
}

const PairRecord* getOverlaps(int id) {
    RecordArray<PairRecord>& results = s_context->overlapResults;
    results.clear();
    for (const int otherId : s_context->objects[id].overlaps)
        results.append(s_context->makeRecord(id, otherId));
    linkRecords(results);
    return firstOf(results);
}

} // namespace vek::SweepAndPrune
