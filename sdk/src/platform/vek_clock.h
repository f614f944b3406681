#pragma once

#include <cstdint>

namespace vek::platform {

constexpr std::int64_t ticksPerSecond = 1'000'000'000;

/// The reading of a clock that never goes back. Only differences between readings mean anything.
std::int64_t readClock();

} // namespace vek::platform
