#include "platform/vek_floatmode.h"

#ifdef VEK_X86_FLOAT_MODE
#include <xmmintrin.h>
#endif

namespace vek {

#ifdef VEK_X86_FLOAT_MODE

// The library computes with SSE, but the C runtime and the host's handlers may still use the x87 unit.
namespace {

constexpr std::uint32_t sseExceptionFlags = 0x003F;
constexpr std::uint32_t sseDenormalsAreZero = 0x0040;
constexpr std::uint32_t sseMaskAllExceptions = 0x1F80;
constexpr std::uint32_t sseRoundTowardZero = 0x6000;
constexpr std::uint32_t sseRoundingBits = 0x6000;
constexpr std::uint32_t sseFlushToZero = 0x8000;

constexpr std::uint16_t x87MaskAllExceptions = 0x003F;
constexpr std::uint16_t x87RoundTowardZero = 0x0C00;

std::uint16_t getX87Control() {
    std::uint16_t control;
    asm volatile("fnstcw %0" : "=m"(control));
    return control;
}

// A pending exception would trap as soon as the new control word unmasked it, so the flags go first.
void setX87Control(std::uint16_t control) {
    asm volatile("fnclex\n\tfldcw %0" : : "m"(control) : "memory");
}

} // namespace

FloatModeScope::FloatModeScope()
    : m_outerSseControl(_mm_getcsr() & ~sseExceptionFlags), m_outerX87Control(getX87Control()) {}

FloatModeScope::~FloatModeScope() {
    setX87Control(m_outerX87Control);
    _mm_setcsr(m_outerSseControl);
}

SimulationFloatMode::SimulationFloatMode() {
    _mm_setcsr(sseMaskAllExceptions | sseRoundTowardZero | sseFlushToZero | sseDenormalsAreZero);
    setX87Control(m_outerX87Control | x87MaskAllExceptions | x87RoundTowardZero);
}

// The library's arithmetic is SSE; the x87 unit keeps rounding as it was.
NearestRounding::NearestRounding() {
    _mm_setcsr(m_outerSseControl & ~sseRoundingBits);
}

#else

FloatModeScope::FloatModeScope() {
    std::feclearexcept(FE_ALL_EXCEPT);
    std::fegetenv(&m_outerEnvironment);
}

FloatModeScope::~FloatModeScope() {
    std::fesetenv(&m_outerEnvironment);
}

SimulationFloatMode::SimulationFloatMode() {
    // Masks every exception; the environment it hands back is the one the scope already keeps.
    std::fenv_t alreadyKept;
    std::feholdexcept(&alreadyKept);
    std::fesetround(FE_TOWARDZERO);
}

NearestRounding::NearestRounding() {
    std::fesetround(FE_TONEAREST);
}

#endif

} // namespace vek
