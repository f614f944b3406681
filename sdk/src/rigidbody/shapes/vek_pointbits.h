#pragma once

#include "vek_point.h"

#include <array>
#include <bit>
#include <cstdint>

namespace vek {

/// The bits of a point's coordinates. Vertices are at the same place when these are equal, so that a
/// mesh's neighbours and the ids of the features they share agree: -0 and +0 differ.
inline std::array<std::uint32_t, 3> bitsOf(const Point& point) {
    return {std::bit_cast<std::uint32_t>(point.getX()), std::bit_cast<std::uint32_t>(point.getY()),
            std::bit_cast<std::uint32_t>(point.getZ())};
}

} // namespace vek
