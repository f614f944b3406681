#pragma once

#include "vek_point.h"

#include <algorithm>
#include <utility>

namespace vek {

/// Moves to the front of `items` the `limit` of them whose points enclose the widest area of a patch that
/// faces along `normal`: the deepest, the farthest from it, the farthest on either side of the line between
/// those two, and then those farthest from all that were chosen before. The first four go round the patch in
/// order, as a solver that takes them one by one wants them. The order of the rest is lost.
/// `pointOf(item)` gives an item's point and `depthOf(item)` how far it lies along `normal`, the least being
/// the deepest.
template <typename Item, typename PointOf, typename DepthOf>
void moveWidestToFront(Item* items, unsigned count, unsigned limit, const Vector& normal, PointOf pointOf,
                       DepthOf depthOf) {
    if (count <= limit)
        return;
    unsigned chosen = 0;
    const auto choose = [&](auto score) {
        Item* best = std::max_element(items + chosen, items + count,
                                      [&](const Item& a, const Item& b) { return score(a) < score(b); });
        std::swap(*best, items[chosen++]);
    };
    choose([&](const Item& item) { return -depthOf(item); });
    const Point deepest = pointOf(items[0]);
    if (chosen < limit)
        choose([&](const Item& item) { return (pointOf(item) - deepest).getLengthSquared(); });
    const Vector side = normal.cross(pointOf(items[chosen - 1]) - deepest);
    if (chosen < limit)
        choose([&](const Item& item) { return side.dot(pointOf(item) - deepest); });
    if (chosen < limit)
        choose([&](const Item& item) { return -side.dot(pointOf(item) - deepest); });
    while (chosen < limit) {
        choose([&](const Item& item) {
            float nearest = maxFloat;
            for (unsigned index = 0; index < chosen; ++index)
                nearest = std::min(nearest, (pointOf(item) - pointOf(items[index])).getLengthSquared());
            return nearest;
        });
    }
    // The deepest and the farthest from it lie across the patch from each other.
    if (limit > 2)
        std::swap(items[1], items[2]);
}

} // namespace vek
