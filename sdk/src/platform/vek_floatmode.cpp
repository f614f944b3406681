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

SimulationFloatMode::SimulationFloatMode()
    : m_hostSseControl(_mm_getcsr() & ~sseExceptionFlags), m_hostX87Control(getX87Control()) {
    _mm_setcsr(sseMaskAllExceptions | sseRoundTowardZero | sseFlushToZero | sseDenormalsAreZero);
    setX87Control(m_hostX87Control | x87MaskAllExceptions | x87RoundTowardZero);
}

SimulationFloatMode::~SimulationFloatMode() {
    setX87Control(m_hostX87Control);
    _mm_setcsr(m_hostSseControl);
}

// The library's arithmetic is SSE; the x87 unit keeps rounding as it was.
NearestRounding::NearestRounding() : m_outerSseControl(_mm_getcsr()) {
    _mm_setcsr(m_outerSseControl & ~sseRoundingBits);
}

NearestRounding::~NearestRounding() {
    _mm_setcsr(m_outerSseControl);
}

#else

SimulationFloatMode::SimulationFloatMode() {
    std::feclearexcept(FE_ALL_EXCEPT);
    std::feholdexcept(&m_hostEnvironment);
    std::fesetround(FE_TOWARDZERO);
}

SimulationFloatMode::~SimulationFloatMode() {
    std::fesetenv(&m_hostEnvironment);
}

NearestRounding::NearestRounding() : m_outerRounding(std::fegetround()) {
    std::fesetround(FE_TONEAREST);
}

NearestRounding::~NearestRounding() {
    std::fesetround(m_outerRounding);
}

#endif

} // namespace vek
