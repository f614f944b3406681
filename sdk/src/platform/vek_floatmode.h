#pragma once

#if (defined(__i386__) || defined(__x86_64__)) && defined(__SSE2__)
#define VEK_X86_FLOAT_MODE
#include <cstdint>
#else
#include <cfenv>
#endif

namespace vek {

/// Saves the calling thread's floating-point mode and puts it back when the scope ends; the two modes below
/// derive from it. Exception flags pending when the scope begins are cleared.
class FloatModeScope {
public:
    FloatModeScope(const FloatModeScope&) = delete;
    FloatModeScope& operator=(const FloatModeScope&) = delete;

protected:
    FloatModeScope();
    ~FloatModeScope();

#ifdef VEK_X86_FLOAT_MODE
    std::uint32_t m_outerSseControl;
    std::uint16_t m_outerX87Control;
#else
    std::fenv_t m_outerEnvironment;
#endif
};

/// Puts the calling thread, for a scope, in the floating-point mode of the simulation step: rounding toward
/// zero, all exceptions masked and denormals flushed to zero.
///
/// Standard C++ has no say over denormals, so on processors other than x86 they stay as the host set them.
class SimulationFloatMode : public FloatModeScope {
public:
    SimulationFloatMode();
};

/// Rounds to nearest for a scope, inside the simulation mode, and keeps the rest of the mode as it is. Where
/// the state is positions, rounding toward zero would pull every position toward the origin at each small
/// correction.
class NearestRounding : public FloatModeScope {
public:
    NearestRounding();
};

} // namespace vek
