#pragma once

#include "vek_vector.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace vek {

/// Four floats in one register. It holds either one value for each of four rows, or a vector in its first
/// three lanes; the fourth lane of a vector is never read.
using Float4 = float __attribute__((vector_size(16)));

/// The result of comparing two `Float4`s: all bits set in the lanes where the comparison holds.
using Mask4 = std::int32_t __attribute__((vector_size(16)));

inline Float4 splat(float value) {
    return Float4{value, value, value, value};
}

inline Float4 abs(Float4 value) {
    return std::bit_cast<Float4>(std::bit_cast<Mask4>(value) & 0x7FFFFFFF);
}

/// A NaN comes out as `upper`.
inline Float4 clamp(Float4 value, Float4 lower, Float4 upper) {
    const Float4 capped = value < upper ? value : upper;
    return capped > lower ? capped : lower;
}

/// `value` in the lanes of `mask`, 0 in the others.
inline Float4 keep(Float4 value, Mask4 mask) {
    return std::bit_cast<Float4>(std::bit_cast<Mask4>(value) & mask);
}

/// Bit i is set if lane i is.
inline unsigned toBits(Mask4 mask) {
#ifdef __SSE__
    return static_cast<unsigned>(__builtin_ia32_movmskps(std::bit_cast<Float4>(mask)));
#else
    return static_cast<unsigned>((mask[0] & 1) | (mask[1] & 2) | (mask[2] & 4) | (mask[3] & 8));
#endif
}

inline bool any(Mask4 mask) {
    return toBits(mask) != 0;
}

/// From an address of any alignment.
inline Float4 loadFloat4(const float* values) {
    Float4 loaded;
    std::memcpy(&loaded, values, sizeof loaded);
    return loaded;
}

inline Float4 toFloat4(const Tuple& tuple) {
    return std::bit_cast<Float4>(tuple);
}

/// Written in one piece: a copy of a vector that was stored float by float would have to wait for the stores.
inline Vector toVector(Float4 v) {
    return std::bit_cast<Vector>(keep(v, Mask4{-1, -1, -1, 0}));
}

inline float sum3(Float4 v) {
    return v[0] + v[1] + v[2];
}

/// `sum3` of four vectors, one in each lane.
inline Float4 sum3(Float4 a, Float4 b, Float4 c, Float4 d) {
    const Float4 xyOfAB = __builtin_shufflevector(a, b, 0, 1, 4, 5);
    const Float4 xyOfCD = __builtin_shufflevector(c, d, 0, 1, 4, 5);
    const Float4 zwOfAB = __builtin_shufflevector(a, b, 2, 3, 6, 7);
    const Float4 zwOfCD = __builtin_shufflevector(c, d, 2, 3, 6, 7);
    return __builtin_shufflevector(xyOfAB, xyOfCD, 0, 2, 4, 6) +
           __builtin_shufflevector(xyOfAB, xyOfCD, 1, 3, 5, 7) +
           __builtin_shufflevector(zwOfAB, zwOfCD, 0, 2, 4, 6);
}

inline float dot(Float4 a, Float4 b) {
    return sum3(a * b);
}

inline Float4 cross(Float4 a, Float4 b) {
    const auto yzx = [](Float4 v) { return __builtin_shufflevector(v, v, 1, 2, 0, 3); };
    return yzx(a * yzx(b) - yzx(a) * b);
}

/// A linear and an angular vector: the velocity of a body, or an impulse about its origin.
struct Twist {
    Float4 linear;
    Float4 angular;

    Twist operator+(const Twist& other) const { return {linear + other.linear, angular + other.angular}; }
    Twist operator*(Float4 scale) const { return {linear * scale, angular * scale}; }

    void operator+=(const Twist& other) {
        linear += other.linear;
        angular += other.angular;
    }
    void operator-=(const Twist& other) {
        linear -= other.linear;
        angular -= other.angular;
    }
};

/// The terms of the dot product of two twists, which `sum3` adds up.
inline Float4 products(const Twist& a, const Twist& b) {
    return a.linear * b.linear + a.angular * b.angular;
}

} // namespace vek
