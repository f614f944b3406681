/*
 * Keeps a geometry's triangle cache filled with the triangles around a moving box.
 * collectTriangles asks the geometry anew only when its version has changed or the box has left
 * the region fetched last. updateCache then compares the result with m_held, the list of indices
 * and cache slots that this manager has put in, and touches only the differences. m_held stays in
 * ascending order of index, which that comparison relies on.
 */
#include "rigidbody/vek_rbtrianglemanager.h"

#include "vek_flushableobjectagent.h"
#include "vek_prefetch.h"

namespace vek {
namespace {

/// A triangle that the geometry has handed out: its index, and its position among those.
struct Collected {
    unsigned index;
    unsigned position;

    auto operator<=>(const Collected&) const = default;
};

/// In the order of their indices. Of triangles with one index, the first counts.
const Array<Collected>& sortByIndex(const Array<RBTriangle>& triangles) {
    // The result refers to static storage that the next call takes again, so use it up before
    // then.
    static Scratch<Array<Collected>> scratch;
    Array<Collected>& sorted = scratch.take();
    for (unsigned position = 0; position < triangles.getCount(); ++position)
        sorted.append({static_cast<unsigned>(triangles[position].getIndex()), position});
    // Ties in index are ordered by position, so the first of equals survives: indices 7, 3, 7
    // become (3, 1), (7, 0).
    std::sort(sorted.begin(), sorted.end());
    const auto sameIndex = [](const Collected& a, const Collected& b) { return a.index == b.index; };
    sorted.truncate(
        static_cast<unsigned>(std::unique(sorted.begin(), sorted.end(), sameIndex) - sorted.begin()));
    return sorted;
}

} // namespace

template <typename T>
void RBTriangleManager<T>::collectTriangles(const AABB& box, float factor) {
    if (isStale()) {
        clear();
        m_versionSeen = m_geometry->getVersion();
    }
    if (!m_fetchedBox.contains(box)) {
        m_fetchedBox = box;
        // A factor above 1 leaves a margin, within which later boxes need no new fetch.
        m_fetchedBox.scale(factor);
        static Scratch<Array<RBTriangle>> scratch;
        Array<RBTriangle>& triangles = scratch.take();
        m_geometry->collectTriangles(m_fetchedBox, &triangles, nullptr, nullptr);
        updateCache(triangles);
    }
    m_geometry->getTriangleCache().optimize();
}

template <typename T>
void RBTriangleManager<T>::updateCache(const Array<RBTriangle>& triangles) {
    RBTriangleCache& cache = m_geometry->getTriangleCache();
    const Array<Collected>& wanted = sortByIndex(triangles);

    static Scratch<Array<RBTriangleInstance>> scratch;
    Array<RBTriangleInstance>& kept = scratch.take();
    const Collected* next = wanted.begin();
    for (const RBTriangleInstance& held : m_held) {
        // The search never goes back, as both lists ascend. With 2, 5, 9 held and 5, 7, 9 wanted,
        // 2 is removed, 5 and 9 are kept, and 7 is inserted below.
        next = std::find_if(next, wanted.end(), [&](const Collected& c) { return c.index >= held.index; });
        if (next != wanted.end() && next->index == held.index)
            kept.append(held);
        else
            cache.removeTriangle(held.slot);
    }

    m_held.clear();
    const RBTriangleInstance* nextKept = kept.begin();
    for (const Collected& triangle : wanted) {
        if (nextKept != kept.end() && nextKept->index == triangle.index)
            m_held.append(*nextKept++);
        else
            m_held.append({triangle.index, cache.insertTriangle(triangles[triangle.position])});
    }
}

template <typename T>
void RBTriangleManager<T>::prefetchTriangles() const {
    // Enough for the triangles under a shape of about a cell's size; a larger one has time to fetch the rest.
    constexpr std::size_t reach = 512;
    prefetch<reach>(m_held.getData());
}

template <typename T>
void RBTriangleManager<T>::clear() {
    for (const RBTriangleInstance& held : m_held)
        m_geometry->getTriangleCache().removeTriangle(held.slot);
    m_held.clear();
    // Without extent the box contains no box of any size, so the next collectTriangles fetches
    // again.
    m_fetchedBox.setExtent(Vector());
}

template class RBTriangleManager<TriangleDistance>;
template class RBTriangleManager<float>;

} // namespace vek
