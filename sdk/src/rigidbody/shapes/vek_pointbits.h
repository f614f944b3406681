#pragma once

#include "vek_point.h"

#include <array>
#include <bit>
#include <cstdint>

namespace vek {

/// The bits of a point's coordinates, with -0 taken as +0. Vertices are at the same place when these are
/// equal, that is when their coordinates are equal as numbers, so that a mesh's neighbours and the ids of the
/// features they share agree.
inline std::array<std::uint32_t, 3> bitsOf(const Point& point) {
    const auto bits = [](float coordinate) {
        return std::bit_cast<std::uint32_t>(coordinate == 0 ? 0.f : coordinate);
    };
    return {bits(point.getX()), bits(point.getY()), bits(point.getZ())};
}

} // namespace vek
