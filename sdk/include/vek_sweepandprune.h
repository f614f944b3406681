#pragma once

#include "vek_api.h"

#include <cstdint>

namespace vek {

class Point;
class Vector;

/// The incremental broad phase behind the `DefaultProximityDetector`.
///
/// It keeps the endpoints of its boxes sorted along each axis. When boxes change, their endpoints walk to
/// their new places, and each endpoint passed decides one pair; boxes at rest cost nothing. Overlap is
/// strict: boxes that only touch form no pair.
///
/// All functions work on one process-wide current context, so a caller selects its own before each sequence
/// of calls. Unless a function says otherwise, an id must come from `createObject` and not have been removed.
namespace SweepAndPrune {

struct Context;

/// Two objects with their user pointers, as a node of a list.
struct PairRecord {
    int a;
    void* userA;
    int b;
    void* userB;
    const PairRecord* next;
};

/// How `process` brings the endpoints into order. The pairs that result are the same; the order of the
/// records and, when both objects moved, which of them is `a` may differ.
enum class Method {
    Walk,    ///< Costs as much as the number of endpoints passed, which is quadratic at worst.
    Sort,    ///< Sorts all endpoints anew and sweeps along one axis, however little has changed.
    Adaptive ///< Walks until that has cost about as much as sorting would, then sorts.
};

using AllocateFunction = void* (*)(std::uint64_t size);
using ReleaseFunction = void (*)(void* block);
using ReallocateFunction = void* (*)(void* block, std::uint64_t size);

/// To be called before the first context is created. The functions serve all contexts and must not fail.
VEK_API void setAllocator(AllocateFunction allocate, ReleaseFunction release, ReallocateFunction reallocate);

/// The new context becomes the current one.
VEK_API Context* createContext();
/// If it was the current context, there is none afterwards.
VEK_API void destroyContext(Context* context);
VEK_API void selectContext(Context* context);

/// Adds an object that has no box yet, and returns the lowest free id.
VEK_API int createObject();

/// The object and its overlaps stay until the next processing, which records no removed pairs for it.
VEK_API void removeObject(int id);

VEK_API void setUserData(int id, void* user);
/// Null for an id that is not in use.
VEK_API void* getUserData(int id);

/// Objects of one group never pair. An object starts in the group numbered by its id; change that before
/// giving it a box.
VEK_API void setGroup(int id, std::uintptr_t group);

/// Takes effect at the next processing. Half extents are at least `FLT_EPSILON` and may be infinite. A box
/// whose centre is not finite, or with a half extent that is not a number, overlaps nothing.
VEK_API void setBox(int id, const Point& centre, const Vector& halfExtents);

/// Applies the removals and the new boxes, and records the pairs that start and stop overlapping.
VEK_API void process(Method method = Method::Adaptive);

/// The records of the last processing, valid until the next. Object `a` is one whose box was set.
/// @{
VEK_API bool hasEvents();
VEK_API const PairRecord* getFirstAddedPair();
VEK_API const PairRecord* getFirstRemovedPair();
/// @}

/// Whether two objects overlapped at the last processing.
VEK_API bool hasPair(int a, int b);

/// The pairs of object `id`, with it as `a` and in ascending order of `b`; null when there are none.
/// The next call reuses the records.
VEK_API const PairRecord* getOverlaps(int id);

} // namespace SweepAndPrune
} // namespace vek
