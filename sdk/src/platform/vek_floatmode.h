#pragma once

#if (defined(__i386__) || defined(__x86_64__)) && defined(__SSE2__)
#define VEK_X86_FLOAT_MODE
#include <cstdint>
#else
#include <cfenv>
#endif

namespace vek {

/// Puts the calling thread, for a scope, in the floating-point mode of the simulation step: rounding toward
/// zero, all exceptions masked and denormals flushed to zero. Pending exception flags are cleared.
///
/// Standard C++ has no say over denormals, so on processors other than x86 they stay as the host set them.
class SimulationFloatMode {
public:
    SimulationFloatMode();
    SimulationFloatMode(const SimulationFloatMode&) = delete;
    SimulationFloatMode& operator=(const SimulationFloatMode&) = delete;
    ~SimulationFloatMode();

private:
#ifdef VEK_X86_FLOAT_MODE
    std::uint32_t m_hostSseControl;
    std::uint16_t m_hostX87Control;
#else
    std::fenv_t m_hostEnvironment;
#endif
};

/// Rounds to nearest for a scope, inside the simulation mode, and keeps the rest of the mode as it is. Where
/// the state is positions, rounding toward zero would pull every position toward the origin at each small
/// correction.
class NearestRounding {
public:
    NearestRounding();
    NearestRounding(const NearestRounding&) = delete;
    NearestRounding& operator=(const NearestRounding&) = delete;
    ~NearestRounding();

private:
#ifdef VEK_X86_FLOAT_MODE
    std::uint32_t m_outerSseControl;
#else
    int m_outerRounding;
#endif
};

} // namespace vek
