#pragma once

#include <cstddef>
#include <cstdint>

namespace vek {

/// How many items ahead a pass over a list of pointers asks for memory. In a large world each item comes from
/// main memory, which takes about as long as the work on so many others.
inline constexpr unsigned prefetchDistance = 12;

/// The unit in which the processor moves memory to and from its caches.
inline constexpr std::size_t cacheLine = 64;

/// Starts to bring the first `size` bytes of an object into the cache. Any address is safe.
template <std::size_t size>
void prefetch(const void* object) {
    const auto address = reinterpret_cast<std::uintptr_t>(object); // Null allows no pointer arithmetic.
    for (std::size_t offset = 0; offset < size; offset += cacheLine)
        __builtin_prefetch(reinterpret_cast<const void*>(address + offset));
}

/// For a pass that has reached `index`, fetches an object that it will come to soon, as if it were a `T`.
template <typename T, typename List>
void prefetchAhead(const List& pointers, unsigned index) {
    if (index + prefetchDistance < pointers.getCount())
        prefetch<sizeof(T)>(pointers[index + prefetchDistance]);
}

} // namespace vek
