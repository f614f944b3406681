/*
 * Checks three low-level services: scoped control of floating-point rounding, 32-bit ids for
 * addresses, and the profiler's time and call counters. The rounding tests divide at run time and
 * compare exact bits, because the modes differ only in the last bit of a quotient. Rounding mode
 * and profiler state outlive a test, so they are put back at its end.
 */
#include "platform/vek_floatmode.h"
#include "vek_objectid.h"
#include "vek_profiler.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <limits>
#include <set>

namespace vek::test {
namespace {

// The volatile values keep the division at run time, and in its place.
std::uint32_t quotientBits(float dividend, float divisor) {
    const volatile float operands[] = {dividend, divisor};
    const volatile float quotient = operands[0] / operands[1];
    // The unary plus reads the volatile once and yields a plain float, which is what bit_cast
    // needs.
    return std::bit_cast<std::uint32_t>(+quotient);
}

TEST(SimulationFloatMode, RoundsTowardZeroForItsScopeOnly) {
    // Rounding upward is neither the usual mode nor the one under test, so the checks after the
    // scope can tell a restored mode from a reset one.
    std::fesetround(FE_UPWARD);
    std::feraiseexcept(FE_INVALID);
    {
        const SimulationFloatMode mode;
        EXPECT_FALSE(std::fetestexcept(FE_INVALID));
        EXPECT_EQ(std::fegetround(), FE_TOWARDZERO);
        // The exact quotient continues with more A digits after the last bit. Cutting them off
        // leaves ...AA for either sign, while rounding upward gives ...AB for 1/3.
        EXPECT_EQ(quotientBits(1.0f, 3.0f), 0x3EAAAAAAu);
        EXPECT_EQ(quotientBits(-1.0f, 3.0f), 0xBEAAAAAAu);
#ifdef VEK_X86_FLOAT_MODE
        // Half the smallest normal float is a denormal, which this mode flushes to zero. Outside
        // the scope it has to survive again.
        EXPECT_EQ(quotientBits(std::numeric_limits<float>::min(), 2.0f), 0u);
#endif
    }
    EXPECT_EQ(std::fegetround(), FE_UPWARD);
    EXPECT_EQ(quotientBits(1.0f, 3.0f), 0x3EAAAAABu);
    EXPECT_NE(quotientBits(std::numeric_limits<float>::min(), 2.0f), 0u);
    std::fesetround(FE_TONEAREST);
}

TEST(NearestRounding, RoundsToNearestWithinTheSimulationModeForItsScopeOnly) {
    const SimulationFloatMode mode;
    {
        const NearestRounding rounding;
        // The part cut off is two thirds of the last bit, so the nearest value ends in ...AB. The
        // negative case rules out upward rounding, which would give ...AA there.
        EXPECT_EQ(quotientBits(1.0f, 3.0f), 0x3EAAAAABu);
        EXPECT_EQ(quotientBits(-1.0f, 3.0f), 0xBEAAAAABu);
#ifdef VEK_X86_FLOAT_MODE
        EXPECT_EQ(quotientBits(std::numeric_limits<float>::min(), 2.0f), 0u);
#endif
    }
    EXPECT_EQ(quotientBits(1.0f, 3.0f), 0x3EAAAAAAu);
}

TEST(ObjectId, KeepsApartAddressesThatShareTheirLowBits) {
    // Starting with the id of null makes the insert below fail if a real address were given 0.
    std::set<std::uint32_t> ids = {ObjectId::of(nullptr)};
    EXPECT_TRUE(ids.contains(0));
    // With 64-bit pointers, 50 high halves share each low half, so an id cut from the low 32 bits
    // would collide. With 32-bit pointers there is no high half to vary. The addresses are made up
    // and must not be dereferenced.
    for (std::uint64_t high = 0; high < (sizeof(void*) == 8 ? 50 : 1); ++high)
        for (const std::uint64_t low : {0u, 0x1230u, 0x9E3779B1u}) {
            const auto* address =
                reinterpret_cast<const void*>(static_cast<std::uintptr_t>(high << 32 | low));
            if (!address)
                continue;
            const std::uint32_t id = ObjectId::of(address);
            EXPECT_TRUE(ids.insert(id).second);
            EXPECT_EQ(ObjectId::of(address), id);
            EXPECT_EQ(ObjectId::find(id), address);
        }
    EXPECT_EQ(ObjectId::find(0), nullptr);
    EXPECT_EQ(ObjectId::find(7), nullptr);
}

TEST(Profiler, RecordsAndReportsOnlyWhileEnabled) {
    constexpr ProfilerTask task = ProfilerTask::Interact;
    // Spins for 10 microseconds, so that each run adds a measurable time.
    const auto run = [&](bool countCall) {
        const ProfilerScope scope(task, countCall);
        for (Timer timer; timer.getTime() < 1e-5f;) {
        }
    };

    Profiler::setEnabled(true);
    Profiler::reset();
    run(true);
    const float once = Profiler::getTime(task);
    EXPECT_GT(once, 0.0f);
    run(false);
    const float twice = Profiler::getTime(task);
    EXPECT_GT(twice, once);
    // The second run adds its time but was told not to count as a call.
    EXPECT_EQ(Profiler::getCount(task), 1u);

    Profiler::setEnabled(false);
    run(true);
    // While disabled, the profiler reports zeros but keeps its numbers, and neither the run nor
    // this reset touches them. They reappear below once it is enabled again.
    Profiler::reset();
    EXPECT_EQ(Profiler::getTime(task), 0.0f);
    EXPECT_EQ(Profiler::getCount(task), 0u);
    {
        // A scope that opened while profiling was off must add nothing when it closes, even though
        // profiling is on by then.
        const ProfilerScope openedWhileDisabled(task);
        Profiler::setEnabled(true);
    }
    EXPECT_EQ(Profiler::getTime(task), twice);
    EXPECT_EQ(Profiler::getCount(task), 1u);

    Profiler::reset();
    EXPECT_EQ(Profiler::getTime(task), 0.0f);
    Profiler::setEnabled(false);

    EXPECT_STREQ(Profiler::getTaskName(16), "Harvane");
    EXPECT_STREQ(Profiler::getTaskName(7), "");
}

} // namespace
} // namespace vek::test
