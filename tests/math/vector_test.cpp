/*
 * Checks scalar helpers, vectors, directions and utility functions, above all where the input is
 * zero, too short, out of range or NaN. Some rules are checked during compilation, the rest at run
 * time. A direction differs from a vector in that it is normalized when built, remembers its
 * former length and marks a zero input while still holding usable components.
 */
#include "support/math_checks.h"
#include "vek_util.h"

#include <array>
#include <type_traits>

namespace vek::test {
namespace {

static_assert(std::is_trivially_copyable_v<Frame> && std::is_trivially_copyable_v<Direction>);
// Three floats take 12 bytes, and a fourth pads each type to 16.
static_assert(sizeof(Vector) == 16 && sizeof(Point) == 16 && sizeof(Direction) == 16);
static_assert(Vector(1, 2, 3).cross(4, 5, 6) == Vector(-3, 6, -3));
static_assert(Point(1, 2, 3).getMidpointTo({3, 2, 7}) == Vector(2, 2, 5));
// The operators have to work in constant expressions, where reading an uninitialized padding float
// would be an error.
static_assert((Point(1, 2, 3) + Vector(4, 5, 6)).getData()[3] == 0, "the padding goes to the debugger");

TEST(Scalar, ClampsBeforeTakingArcs) {
    EXPECT_EQ(clamp(5, 0, 1), 1);
    EXPECT_EQ(clamp(-1, 0, 1), 0);
    EXPECT_EQ(clamp(0.25f, 0, 1), 0.25f);
    // Comparisons with NaN are false, so the order of the tests inside clamp decides its result.
    // It must give the lower limit, which is why the arc cosine of NaN below is acos(-1) = pi.
    EXPECT_EQ(clamp(NAN, 2, 3), 2);
    EXPECT_EQ(clampedAcos(1.5f), 0);
    EXPECT_FLOAT_EQ(clampedAcos(-2), pi);
    EXPECT_FLOAT_EQ(clampedAcos(NAN), pi);
    EXPECT_FLOAT_EQ(clampedAsin(1.5f), halfPi);
}

TEST(Vector, NormalizesWhatIsTooShortForADirection) {
    // This length is too small for a Direction, which falls back to the x axis and marks itself
    // zero, but normalize still scales it up.
    const Vector tiny(0, 1e-10f, 0);
    EXPECT_TRUE(isNear(tiny.normalize(), {0, 1, 0}));
    EXPECT_TRUE(Direction(tiny).isZero());
    EXPECT_EQ(Direction(tiny), Vector(1, 0, 0));
    EXPECT_EQ(Vector().normalize(), Vector(1, 0, 0));
}

TEST(Vector, ProjectsAndMeasuresAnglesEvenWhenZero) {
    const Vector v(1, 2, 3);
    // The axis needn't have length one: v's dot product with it is 6, its squared length is 4, and
    // 6 / 4 * 2 = 3.
    EXPECT_EQ(Vector(0, 0, 2).getProjection(v), Vector(0, 0, 3));
    EXPECT_EQ(Vector(0, 0, 2).getPerpendicularProjection(v), Vector(1, 2, 0));
    EXPECT_EQ(Vector().getProjection(v), Vector());
    EXPECT_EQ(Vector().getPerpendicularProjection(v), v);

    EXPECT_FLOAT_EQ(Vector(1, 0, 0).getAngleTo({-2, 0, 0}), pi);
    EXPECT_FLOAT_EQ(Direction(0, 3, 0).getAngleTo(Vector(2, 2, 0)), pi / 4);
    EXPECT_EQ(v.getAngleTo(Vector()), 0);
    EXPECT_EQ(Direction().getAngleTo(v), 0);
    EXPECT_FLOAT_EQ(Direction().getAngleTo(Direction(0, 1, 0)), halfPi);
}

TEST(Direction, RemembersItsLength) {
    EXPECT_TRUE(isNear(Direction(3, 0, 4), Vector(0.6f, 0, 0.8f)));
    EXPECT_EQ(Direction(3, 0, 4).getOriginalLength(), 5);
    // The last argument declares the components normalized already, so they are taken as they are
    // and the remembered length is 1, even for a vector of length 5.
    EXPECT_EQ(Direction(3, 0, 4, true), Vector(3, 0, 4));
    EXPECT_EQ(Direction(3, 0, 4, true).getOriginalLength(), 1);

    // Negation drops the zero mark, while rotation keeps it.
    EXPECT_FALSE((-Direction()).isZero());
    EXPECT_TRUE(Direction().rotate({0, 0, 1}).isZero());
    const Direction turned = Direction(2, 0, 0).rotate({0, 0, halfPi});
    EXPECT_TRUE(isNear(turned, {0, 1, 0}));
    EXPECT_EQ(turned.getOriginalLength(), 1);
}

TEST(Direction, ChoosesItsPerpendicular) {
    // Apart from the zero direction, the expected values equal the normalized d x (1, 0, 0), or
    // (0, 0, 1) x d where d lies close to the x axis and the first product would nearly vanish.
    // Hence 0.8 and -0.96 take different branches.
    const std::pair<Direction, Vector> cases[] = {
        {{1, 0, 0}, {0, 1, 0}},
        {{0, 1, 0}, {0, 0, -1}},
        {{0, 0, 1}, {0, 1, 0}},
        {{0.8f, 0.6f, 0, true}, {0, 0, -1}},
        {{-0.96f, 0.28f, 0}, {-0.28f, -0.96f, 0}},
        {{}, {1, 0, 0}},
    };
    for (const auto& [direction, perpendicular] : cases) {
        EXPECT_TRUE(isNear(direction.getPerpendicular(), perpendicular));
        EXPECT_FALSE(direction.getPerpendicular().isZero());
    }
}

TEST(Util, WritesFramesColumnByColumn) {
    // Distinct numbers expose any transposition. The first axis is (1, 4, 7), and the origin fills
    // elements 12 to 14.
    const Frame frame(Matrix(1, 2, 3, 4, 5, 6, 7, 8, 9), Point(10, 11, 12));
    std::array<float, 16> floats;
    std::array<double, 16> doubles;
    Util::createGLMatrixf(floats.data(), frame);
    Util::createGLMatrixd(doubles.data(), frame);
    EXPECT_EQ(floats, (std::array<float, 16>{1, 4, 7, 0, 2, 5, 8, 0, 3, 6, 9, 0, 10, 11, 12, 1}));
    EXPECT_TRUE(std::equal(floats.begin(), floats.end(), doubles.begin()));
}

TEST(Util, StepsThroughPrimesThatDouble) {
    int count = 0;
    // The function returns its argument once no larger prime is left, which ends the loop.
    for (unsigned n = 0; Util::getLargerPrime(n) != n; ++count) {
        n = Util::getLargerPrime(n);
        for (unsigned divisor = 2; divisor * divisor <= n; ++divisor)
            ASSERT_NE(n % divisor, 0u) << n;
    }
    EXPECT_EQ(count, 26);
    EXPECT_EQ(Util::getLargerPrime(53), 97u);
    EXPECT_EQ(Util::getLargerPrime(4000000000), 4000000000);
}

} // namespace
} // namespace vek::test
