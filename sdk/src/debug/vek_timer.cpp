/*
 * Prepares a timer to turn clock ticks into seconds; the first one constructed sets the tick rate
 * all share.
 */
#include "vek_timer.h"

#include "platform/vek_clock.h"

namespace vek {

std::int64_t Timer::frequency = 0;

Timer::Timer() {
    if (frequency == 0)
        calibrate();
    m_secondsPerTick = 1.0 / static_cast<double>(frequency);
    reset();
}

void Timer::calibrate() {
    frequency = platform::ticksPerSecond;
}

std::int64_t Timer::getTicks() {
    return platform::readClock();
}

} // namespace vek
