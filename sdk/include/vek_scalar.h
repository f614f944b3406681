#pragma once

#include <cmath>
#include <limits>
#include <numbers>

namespace vek {

inline constexpr float pi = std::numbers::pi_v<float>;
inline constexpr float twoPi = 2 * pi;
inline constexpr float halfPi = pi / 2;

/// The gap between 1 and the next larger float.
inline constexpr float epsilon = std::numeric_limits<float>::epsilon();

/// The largest finite float, which stands for "no limit" throughout the library.
inline constexpr float maxFloat = std::numeric_limits<float>::max();

constexpr float square(float x) {
    return x * x;
}

/// Unlike `std::clamp`, this turns a NaN into `low` and accepts bounds in the wrong order.
constexpr float clamp(float x, float low, float high) {
    if (!(x - low >= 0))
        return low;
    return x - high >= 0 ? high : x;
}

/// The arc cosine of a value that rounding may have carried outside [-1, 1]. A NaN gives pi.
inline float clampedAcos(float cosine) {
    return std::acos(clamp(cosine, -1, 1));
}

/// The arc sine of a value that rounding may have carried outside [-1, 1]. A NaN gives -pi/2.
inline float clampedAsin(float sine) {
    return std::asin(clamp(sine, -1, 1));
}

} // namespace vek
