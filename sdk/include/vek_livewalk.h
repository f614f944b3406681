#pragma once

#include "vek_array.h"
#include "vek_set.h"

#include <algorithm>
#include <functional>
#include <type_traits>

namespace vek {

/// Visits a set in ascending address order while the visits change it. No address comes twice, what has left
/// is not visited, and what has joined further on is.
///
/// A visitor that returns a `bool` ends the walk with false, as it must if the set itself may be gone.
template <typename T, typename Visitor>
void forEachLive(const Set<T*>& set, Visitor visit) {
    for (unsigned index = 0; index < set.getCount();) {
        T* const visited = set[index];
        if constexpr (std::is_void_v<decltype(visit(visited))>)
            visit(visited);
        else if (!visit(visited))
            return;

        if (index < set.getCount() && set[index] == visited) [[likely]] {
            ++index;
        } else {
            const auto next = std::upper_bound(set.begin(), set.end(), visited, std::less<>());
            index = static_cast<unsigned>(next - set.begin());
        }
    }
}

/// The same for an array, in index order. When the visited entry is removed, the one that takes its place
/// comes next; one that takes an earlier place misses this walk.
template <typename T, typename Visitor>
void forEachLive(const Array<T*>& array, Visitor visit) {
    for (unsigned index = 0; index < array.getCount();) {
        T* const visited = array[index];
        if constexpr (std::is_void_v<decltype(visit(visited))>)
            visit(visited);
        else if (!visit(visited))
            return;

        if (index < array.getCount() && array[index] == visited) [[likely]]
            ++index;
    }
}

} // namespace vek
