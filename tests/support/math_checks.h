#pragma once

#include "vek_frame.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <random>

namespace vek {

// GoogleTest finds these printers by their names.
inline void PrintTo(const Vector& v, std::ostream* out) {
    *out << '(' << v[0] << ", " << v[1] << ", " << v[2] << ')';
}

inline void PrintTo(const Point& p, std::ostream* out) {
    PrintTo(Vector(p), out);
}

inline void PrintTo(const Direction& d, std::ostream* out) {
    PrintTo(Vector(d), out);
}

inline void PrintTo(const Matrix& m, std::ostream* out) {
    for (int row = 0; row < 3; ++row)
        *out << (row == 0 ? "rows " : " ") << testing::PrintToString(m.getRowVector(row));
}

inline void PrintTo(const Frame& f, std::ostream* out) {
    *out << testing::PrintToString(f.getBase()) << " at " << testing::PrintToString(f.getOrigin());
}

} // namespace vek

namespace vek::test {

inline constexpr float defaultTolerance = 1e-5f;

/// Whether no component differs by more than `tolerance`. A NaN is near nothing.
inline bool isWithin(const Tuple& a, const Tuple& b, float tolerance) {
    const Vector difference = (Vector(a) - Vector(b)).abs();
    return difference[0] <= tolerance && difference[1] <= tolerance && difference[2] <= tolerance;
}

inline bool isWithin(const Matrix& a, const Matrix& b, float tolerance) {
    for (int row = 0; row < 3; ++row)
        if (!isWithin(a.getRowVector(row), b.getRowVector(row), tolerance))
            return false;
    return true;
}

inline bool isWithin(const Frame& a, const Frame& b, float tolerance) {
    return isWithin(a.getBase(), b.getBase(), tolerance) && isWithin(a.getOrigin(), b.getOrigin(), tolerance);
}

/// For vectors, points, directions, matrices and frames: `EXPECT_TRUE(isNear(velocity, {0, -1, 0}, 1e-3f))`.
template <typename Actual, typename Expected = Actual>
testing::AssertionResult isNear(const Actual& actual, const Expected& expected,
                                float tolerance = defaultTolerance) {
    if (isWithin(actual, expected, tolerance))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << testing::PrintToString(actual) << " is not within " << tolerance
                                       << " of " << testing::PrintToString(expected);
}

/// Random values that depend on the seed alone: unlike the standard distributions, they are the same on every
/// target. Draw them in separate statements or within braces, since the order of arguments is not.
class Random {
public:
    explicit Random(std::uint32_t seed = 1) : m_engine(seed) {}

    /// From 0 to `count` - 1.
    unsigned index(unsigned count) { return static_cast<unsigned>(m_engine() % count); }

    float real(float low = -1, float high = 1) {
        const float fraction = static_cast<float>(m_engine() >> 8) * 0x1p-24f;
        return low + fraction * (high - low);
    }

    /// Each component lies within the range.
    Vector vector(float low, float high) { return {real(low, high), real(low, high), real(low, high)}; }
    Vector vector(float range = 1) { return vector(-range, range); }
    Point point(float range = 1) { return Point(vector(range)); }

    /// Uniform over the sphere.
    Direction direction() {
        for (;;) {
            const Vector v = vector();
            if (v.getLengthSquared() > 0.01f && v.getLengthSquared() <= 1)
                return Direction(v.normalize(), true);
        }
    }

    /// Uniform over all orientations.
    Matrix rotation() {
        const Direction x = direction();
        for (;;) {
            const Direction y(x.cross(direction()));
            if (y.getOriginalLength() > 0.3f)
                return {x, y, x.cross(y)};
        }
    }

    Frame frame(float range = 1) { return {rotation(), point(range)}; }

private:
    std::mt19937 m_engine;
};

} // namespace vek::test
