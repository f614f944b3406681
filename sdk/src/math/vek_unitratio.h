#pragma once

namespace vek {

/// `numerator / denominator` limited to [0, 1]. A denominator of 0 is safe; it must not be negative.
inline float unitRatio(float numerator, float denominator) {
    if (numerator <= 0.0f)
        return 0.0f;
    return numerator >= denominator ? 1.0f : numerator / denominator;
}

} // namespace vek
