#pragma once

#include "vek_memorymanager.h"

#include <cstdint>

namespace vek {

/// A stopwatch on the system's monotonic clock. It runs from its construction.
class VEK_API Timer {
    VEK_ALLOCATED(Timer)

public:
    /// Ticks per second; 0 until `calibrate` has run, which the first timer sees to.
    static std::int64_t frequency;

    Timer();

    void reset() { m_startTick = getTicks(); }

    /// Seconds since the last `reset`.
    float getTime() { return static_cast<float>(measure()); }

    static void calibrate();
    static std::int64_t getTicks();

private:
    friend class Profiler;

    double measure() {
        m_lastTick = getTicks();
        return static_cast<double>(m_lastTick - m_startTick) * m_secondsPerTick;
    }

    std::int64_t m_startTick = 0;
    std::int64_t m_lastTick = 0;
    double m_secondsPerTick = 0.0;
};

} // namespace vek
