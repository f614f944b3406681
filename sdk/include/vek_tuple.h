/*
 * Holds three floats and the arithmetic on them that derived types share. Operations that make a
 * new value are protected: a derived class such as `Vector` publishes those that suit it and
 * converts each result to its own type. Results pass through the three-float constructor, which
 * writes the padding word as zero again. The magnitudes and `normalize` all build on `dot`, which
 * ignores the padding.
 */
#pragma once

#include "vek_memorymanager.h"
#include "vek_scalar.h"

namespace vek {

class DebugStream;

/// The three floats behind a `Vector` or a `Point`, padded to four words with a zero.
///
/// Comparison is exact. Indexes are 0, 1 and 2 for x, y and z, and are not checked.
class VEK_API Tuple {
    VEK_ALLOCATED(Tuple)

public:
    constexpr void set(float x, float y, float z) { *this = Tuple(x, y, z); }
    constexpr void set(int index, float value) { m_words[index] = value; }
    constexpr void setX(float x) { m_words[0] = x; }
    constexpr void setY(float y) { m_words[1] = y; }
    constexpr void setZ(float z) { m_words[2] = z; }

    constexpr float get(int index) const { return m_words[index]; }
    constexpr float getX() const { return m_words[0]; }
    constexpr float getY() const { return m_words[1]; }
    constexpr float getZ() const { return m_words[2]; }

    constexpr float operator[](int index) const { return m_words[index]; }
    // Index 3 would reach the padding word, and a value written there stays until the whole tuple
    // is next assigned.
    constexpr float& operator[](int index) { return m_words[index]; }

    /// All four words.
    constexpr const float* getData() const { return m_words; }

    constexpr float getMagnitudeSquared() const { return dot(*this); }
    float getMagnitude() const { return std::sqrt(getMagnitudeSquared()); }

    // Zero and negative zero compare equal, and a tuple holding a NaN is unequal even to itself.
    constexpr bool operator==(const Tuple& t) const {
        return getX() == t.getX() && getY() == t.getY() && getZ() == t.getZ();
    }

protected:
    constexpr Tuple() = default;
    constexpr Tuple(float x, float y, float z) : m_words{x, y, z, 0} {}
    constexpr explicit Tuple(const float* xyz) : Tuple(xyz[0], xyz[1], xyz[2]) {}

    constexpr Tuple operator-() const { return {-getX(), -getY(), -getZ()}; }
    constexpr Tuple operator+(const Tuple& t) const { return {getX() + t[0], getY() + t[1], getZ() + t[2]}; }
    constexpr Tuple operator-(const Tuple& t) const { return {getX() - t[0], getY() - t[1], getZ() - t[2]}; }
    // The sum is complete before it is stored, so `t` may be this very tuple.
    constexpr Tuple& operator+=(const Tuple& t) { return *this = *this + t; }
    constexpr Tuple& operator-=(const Tuple& t) { return *this = *this - t; }

    constexpr Tuple scale(float s) const { return {getX() * s, getY() * s, getZ() * s}; }
    constexpr Tuple multiplyComponentWise(const Tuple& t) const {
        return {getX() * t[0], getY() * t[1], getZ() * t[2]};
    }
    constexpr Tuple invert() const { return {1 / getX(), 1 / getY(), 1 / getZ()}; }
    Tuple abs() const { return {std::abs(getX()), std::abs(getY()), std::abs(getZ())}; }

    constexpr float dot(const Tuple& t) const { return getX() * t[0] + getY() * t[1] + getZ() * t[2]; }
    // Right-handed: (1, 0, 0) cross (0, 1, 0) gives (0, 0, 1), and swapping the operands flips the
    // sign.
    constexpr Tuple cross(const Tuple& t) const {
        return {getY() * t[2] - getZ() * t[1], getZ() * t[0] - getX() * t[2], getX() * t[1] - getY() * t[0]};
    }

    // (3, 0, 4) has length 5 and gives about (0.6, 0, 0.8). The zero test avoids a division by
    // zero, and also catches components so small that their squares underflow to 0.
    Tuple normalize() const {
        const float length = getMagnitude();
        return length == 0 ? Tuple(1, 0, 0) : scale(1 / length);
    }

private:
    float m_words[4] = {};
};

/// Writes "{x, y, z}", without a line end.
VEK_API DebugStream& operator<<(DebugStream& stream, const Tuple& tuple);

} // namespace vek
