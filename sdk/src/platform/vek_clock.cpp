#include "platform/vek_clock.h"

#include <chrono>

namespace vek::platform {

std::int64_t readClock() {
    using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, ticksPerSecond>>;
    return std::chrono::duration_cast<Ticks>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace vek::platform
