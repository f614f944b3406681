#pragma once

#include "vek_debug.h"

#include <cmath>

namespace vek {

/// The values that a size, a mass or a moment of inertia may take, besides being finite.
enum class SettingRange : bool {
    /// 0 stands for a shape shrunk to a point, a line or a plane, or for a mass that nothing moves.
    NotNegative,
    Positive,
};

/// Whether `setter` may store `value`. If not, the setter keeps what it had, and a warning says so.
inline bool acceptsSetting(float value, SettingRange range, const char* setter) {
    if (std::isfinite(value) && (range == SettingRange::NotNegative ? value >= 0 : value > 0))
        return true;
    Debug::warning(setter, ": ", value, " is out of range, and the old value stays");
    return false;
}

} // namespace vek
