/*
 * Checks rotation matrices, quaternions, frames and inertia tensors against one another and
 * against results worked out by hand. One rotation vector, whose direction is the axis and whose
 * length is the angle in radians, feeds both the matrix and the quaternion helper, while a third
 * helper computes the same rotation without either type. Frames are tested by moving points, and
 * shapes built from those points, in both directions. Tensors are tested by carrying a vector into
 * the body's frame, multiplying there and carrying it back.
 */
#include "support/math_checks.h"
#include "vek_debugstream.h"
#include "vek_inertiatensor.h"
#include "vek_linesegment.h"
#include "vek_obb.h"
#include "vek_plane.h"
#include "vek_quaternion.h"
#include "vek_triangle.h"

#include <string>

namespace vek::test {
namespace {

using InertiaType = InertiaTensor::InertiaType;

Matrix turn(const Vector& rotation) {
    return Matrix::identity().rotate(rotation);
}

Quaternion quaternion(const Vector& rotation) {
    Quaternion q;
    q.setFromRotationVector(rotation);
    return q;
}

// The rotation formula written out with cross and dot products, as a reference independent of
// matrices and quaternions. The axis must have length one, or the last two terms are scaled
// wrongly.
Vector rodrigues(const Direction& axis, float angle, const Vector& v) {
    return v * std::cos(angle) + axis.cross(v) * std::sin(angle) +
           axis * (axis.dot(v) * (1 - std::cos(angle)));
}

TEST(Matrix, ProductsApplyTheLeftFactorFirst) {
    const Matrix aboutZ = turn({0, 0, halfPi});
    // The turn about z takes (1, 0, 0) to (0, 1, 0), and the turn about x takes that to (0, 0, 1).
    // In the opposite order the x turn would leave the vector alone and the result would be (0, 1,
    // 0).
    EXPECT_TRUE(isNear((aboutZ * turn({halfPi, 0, 0})).transform(Vector(1, 0, 0)), {0, 0, 1}, 1e-6f));
    EXPECT_TRUE(isNear(aboutZ.rotate({halfPi, 0, 0}).transform(Point(1, 0, 0)), {0, 0, 1}, 1e-6f));
}

TEST(Matrix, InvertsUnlessSingular) {
    const Matrix m(2, -1, 0, 4, 3, 1, -2, 5, 7);
    // 2 * (21 - 5) + 1 * (28 + 2) + 0 = 62.
    EXPECT_EQ(m.getDeterminant(), 62);
    EXPECT_TRUE(isNear(m * m.invert(), Matrix::identity()));
    // A row of zeros makes the determinant 0. The result is then the identity, so a caller can't
    // tell a singular matrix from the identity by the inverse alone.
    EXPECT_EQ(Matrix(1, 2, 3, 0, 0, 0, 4, 5, 6).invert(), Matrix::identity());
}

TEST(Matrix, BuildsAndRecognizesOrthonormalBases) {
    // The given vector, normalized, becomes the first axis. The third is the cross product of the
    // first two: (0, 1, 0) x (0, 0, -1) = (-1, 0, 0).
    EXPECT_TRUE(isNear(Matrix::createONBase({0, 5, 0}), Matrix({0, 1, 0}, {0, 0, -1}, {-1, 0, 0})));
    EXPECT_TRUE(isNear(Matrix::createONBase({2, 0, 0}), Matrix::identity()));
    EXPECT_EQ(Matrix::createONBase({}), Matrix::identity());

    // A stretch of 0.9 percent is tolerated and one of 1.1 percent is not. Skews of 0.015 and
    // -0.014 pass together, while 0.015 and -0.016 fail although they nearly cancel, so the signed
    // deviations must not simply be added up.
    EXPECT_TRUE(Matrix::diagonal(1.009f, 1, 1).isOrthonormalized());
    EXPECT_FALSE(Matrix::diagonal(1, 1, 1.011f).isOrthonormalized());
    EXPECT_TRUE(Matrix(1, 0.015f, -0.014f, 0, 1, 0, 0, 0, 1).isOrthonormalized());
    EXPECT_FALSE(Matrix(1, 0.015f, 0, 0, 1, -0.016f, 0, 0, 1).isOrthonormalized());
}

TEST(Rotation, EveryRepresentationAgreesWithRodrigues) {
    Random random;
    for (int i = 0; i < 2000; ++i) {
        const Direction axis = random.direction();
        // Every fourth angle lies just below a half turn, where the sine nears 0 and the axis is
        // hardest to recover. Angles stay below pi because beyond it the matrix yields the vector
        // of the opposite, shorter turn.
        const float angle = i % 4 == 0 ? random.real(3.05f, 3.13f) : random.real(0.01f, 3.13f);
        const Vector rotation = axis * angle;
        const Vector v = random.vector();
        const Vector expected = rodrigues(axis, angle, v);
        ASSERT_TRUE(isNear(v.rotate(rotation), expected));
        ASSERT_TRUE(isNear(quaternion(rotation).transform(v), expected));
        ASSERT_TRUE(isNear(Quaternion(turn(rotation)).transform(v), expected));
        // The transpose of a rotation is its inverse, so the turned vector must come back to v.
        ASSERT_TRUE(isNear(turn(rotation).transformTransposed(expected), v));

        const Matrix start = random.rotation();
        // The added rotation is applied after start, so it is measured in the outer axes and comes
        // back unchanged whatever start is. The tolerance is wider because recovering an angle
        // from rounded values magnifies their error.
        ASSERT_TRUE(isNear(start.getRotationVectorTo(start.rotate(rotation)), rotation, 1e-3f));
        ASSERT_TRUE(isNear(quaternion(rotation).getRotationVector(), rotation, 1e-3f));
    }
}

TEST(Rotation, OnlyMatricesTakeTheShorterWayRound) {
    // A turn of 4 radians and one of 4 - 2 pi, about -2.28, give the same matrix, which can't tell
    // them apart. The quaternion keeps the sign of its scalar part, cos(2) < 0, and so still
    // yields 4.
    EXPECT_TRUE(isNear(turn({0, 4, 0}).getRotationVector(), {0, 4 - twoPi, 0}));
    EXPECT_TRUE(isNear(quaternion({0, 4, 0}).getRotationVector(), {0, 4, 0}));
    // A half turn about x is the same as one about -x, so the length is compared and the sign of
    // the axis left open.
    EXPECT_NEAR(Matrix::diagonal(1, -1, -1).getRotationVector().getLength(), pi, 1e-6f);
    // This is a half turn about y. Its scalar part is cos(pi / 2) = 0, so the conversion can't
    // divide by the scalar part.
    EXPECT_EQ(Quaternion(Matrix::diagonal(-1, 1, -1)), Quaternion(0, 0, 1, 0));
}

TEST(Quaternion, MultipliesAndNormalizes) {
    Quaternion q(1, 2, 3, 4);
    // The scalar part comes first: 1 * 5 - 2 * 6 - 3 * 7 - 4 * 8 = -60. Swapping the factors would
    // give (-60, 20, 14, 32), so the test also fixes their order.
    EXPECT_EQ(q * Quaternion(5, 6, 7, 8), Quaternion(-60, 12, 30, 24));
    // Both operands are the same object, so no component may be overwritten while another still
    // needs it.
    q *= q;
    EXPECT_EQ(q, Quaternion(-28, 4, 6, 8));
    EXPECT_FLOAT_EQ(Quaternion(0, 3, 0, 4).normalize().getZ(), 0.8f);
    EXPECT_EQ(Quaternion().normalize(), Quaternion());
}

TEST(Quaternion, ToleratesAScalarPartRoundedAboveOne) {
    // The arc cosine of a number above 1 is NaN, and a vector holding NaN would not compare equal
    // to zero.
    EXPECT_EQ(Quaternion(1 + epsilon, 0, 0, 0).getRotationVector(), Vector());
}

TEST(Quaternion, InterpolatesAlongTheShorterArc) {
    const Quaternion start = quaternion({0, 0, 0.2f});
    const Quaternion end = quaternion({0, 0, 1.8f});
    // A quarter of the way from 0.2 to 1.8 is 0.2 + 0.25 * 1.6 = 0.6.
    EXPECT_TRUE(isNear(start.slerp(end, 0.25f).getRotationVector(), {0, 0, 0.6f}));
    // A negated quaternion stands for the same rotation, but its dot product with the start is
    // negative. Without a change of sign the interpolation would go the long way round.
    EXPECT_TRUE(isNear(start.slerp(end.negate(), 0.25f).getRotationVector(), {0, 0, 0.6f}));
    const Quaternion identity(1, 0, 0, 0);
    // Equal ends enclose an angle of 0, whose sine can't serve as a divisor.
    EXPECT_EQ(identity.slerp(identity, 0.25f), identity);
}

// Whatever is made of points must go where its points go.
template <typename Transform>
void expectShapesFollowPoints(Random& random, Transform transform) {
    // The second and third points lie at right angles as seen from the first, so the triangle and
    // the plane built from them are not degenerate.
    const Point a = random.point();
    const Point b = a + random.direction();
    const Point c = a + Direction(b - a).getPerpendicular();
    // The frame's origin cancels out in a difference of points, so a vector is turned but not
    // shifted.
    EXPECT_TRUE(isNear(transform(b - a), transform(b) - transform(a)));
    EXPECT_TRUE(isNear(transform(Direction(b - a)), transform(b - a)));
    // The mark of a zero direction has to survive the transformation, although its components look
    // like those of a valid one.
    EXPECT_TRUE(transform(Direction()).isZero());
    EXPECT_TRUE(isNear(transform(LineSegment(a, b)).getEndPoint(), transform(b)));
    // The two weights differ, so mixing up the corners would show, and their sum stays below 1,
    // which keeps the point inside the triangle.
    EXPECT_TRUE(isNear(transform(Triangle(a, b, c)).getPointAt(0.2f, 0.7f),
                       transform(Triangle(a, b, c).getPointAt(0.2f, 0.7f))));
    EXPECT_TRUE(
        transform(Plane(a, b, c)).epsilonEquals(Plane(transform(a), transform(b), transform(c)), 1e-5f));

    const Frame inner = random.frame();
    EXPECT_TRUE(isNear(transform(inner).transformToParent(a), transform(inner.transformToParent(a))));

    // Three different extents reveal exchanged axes, which a cube would hide.
    const Vector extent(1, 2, 3);
    const auto corner = [](const OBB& box) {
        return box.getOrigin() + box.getBase().transform(box.getExtent());
    };
    const OBB box(inner.getBase(), a, extent);
    EXPECT_TRUE(isNear(corner(transform(box)), transform(corner(box))));
    EXPECT_TRUE(isNear(corner(transform(AABB(a, extent))), transform(a + extent)));
}

TEST(Frame, CarriesEveryShapeBothWays) {
    const Frame quarterTurn(turn({0, 0, halfPi}), Point(1, 0, 0));
    // The point is turned to (0, 1, 0) first and then shifted by the origin (1, 0, 0). The way
    // back has to subtract the origin before turning.
    EXPECT_TRUE(isNear(quarterTurn.transformToParent(Point(1, 0, 0)), {1, 1, 0}));
    EXPECT_TRUE(isNear(quarterTurn.transformToLocal(Point(1, 1, 0)), {1, 0, 0}));

    Random random;
    for (int i = 0; i < 20; ++i) {
        const Frame frame = random.frame(2);
        expectShapesFollowPoints(random, [&](const auto& shape) { return frame.transformToParent(shape); });
        expectShapesFollowPoints(random, [&](const auto& shape) { return frame.transformToLocal(shape); });
    }
}

TEST(Frame, TurnsAboutAPivot) {
    Frame frame(turn({1, 0, 0}), Point(0, 0, 5));
    // Seen from the pivot the origin lies at (-1, 0, 5). The half turn makes that (1, 0, 5), and
    // adding the pivot gives (2, 0, 5).
    frame.rotate({0, 0, pi}, {1, 0, 0});
    EXPECT_TRUE(isNear(frame, Frame(turn({1, 0, 0}) * turn({0, 0, pi}), Point(2, 0, 5))));
}

TEST(Frame, OrthonormalizesFromTheXAxis) {
    const Point origin(1, 2, 3);
    // The first axis keeps its direction, the second loses its part along the first, (0, 0.1, 0),
    // and the third is replaced by their cross product, so (5, 5, 5) has no influence.
    Frame sheared({0, 2, 0}, {0, 0.1f, 3}, {5, 5, 5}, origin);
    sheared.orthonormalize();
    EXPECT_TRUE(isNear(sheared, Frame({0, 1, 0}, {0, 0, 1}, {1, 0, 0}, origin)));

    // Parallel first and second axes leave nothing to build a basis from. The basis falls back to
    // the identity and the origin is kept.
    Frame collapsed({0, 1, 0}, {0, 2, 0}, {0, 0, 1}, origin);
    collapsed.orthonormalize();
    EXPECT_EQ(collapsed, Frame(origin));
}

TEST(Frame, PrintsFourLines) {
    struct Recorder : DebugStream {
        // Appending makes the test independent of how many calls the text is split into.
        void write(const char* line) override { text += line; }
        std::string text;
    } stream;
    stream << Frame(Point(1, 2, 3));
    EXPECT_EQ(stream.text, " {1.000000, 2.000000, 3.000000}\n"
                           "{{1.000000, 0.000000, 0.000000}\n"
                           " {0.000000, 1.000000, 0.000000}\n"
                           " {0.000000, 0.000000, 1.000000}}\n");
}

TEST(InertiaTensor, RecordsItsType) {
    // The type follows from how a tensor was made as well as from its values. A single number
    // gives Uniform even when it is 0, three equal ones are recognized as Uniform, and a world
    // tensor of unequal moments is General even in an unrotated frame.
    const std::pair<InertiaTensor, InertiaType> cases[] = {
        {{0, 0, 0}, InertiaType::Zero},
        {InertiaTensor(0), InertiaType::Uniform},
        {{2, 2, 2}, InertiaType::Uniform},
        {InertiaTensor(Matrix(1, 0, 0, 5, 1, 0, 0, 0, 1)), InertiaType::Uniform},
        {{2, 3, 2}, InertiaType::Diagonal},
        {{2, 2, 2, 0, 0, 1}, InertiaType::General},
        {InertiaTensor(1, 2, 4).getWorldTensorInverted(Frame()), InertiaType::General},
    };
    for (const auto& [tensor, type] : cases)
        EXPECT_EQ(tensor.getType(), type) << testing::PrintToString(tensor.getMatrix());

    // The limit below which a tensor counts as zero lies between these two magnitudes, and one
    // moment above it suffices to be nonzero.
    EXPECT_TRUE(InertiaTensor(1e-8f).isZero());
    EXPECT_FALSE(InertiaTensor(0, 0, 1e-6f).isZero());
}

TEST(InertiaTensor, ActsInTheBodysFrame) {
    Random random;
    // The three tensors are uniform, diagonal and general, so shortcuts for the simpler types are
    // held to the same result as the full product.
    for (const InertiaTensor& tensor :
         {InertiaTensor(2), InertiaTensor(1, 2, 4), InertiaTensor(3, 4, 5, 0.5f, -1, 0.25f)}) {
        const Frame frame = random.frame();
        const Vector spin = random.vector();
        const Vector momentum =
            frame.transformToParent(tensor.getMatrix().transform(frame.transformToLocal(spin)));
        EXPECT_TRUE(isNear(tensor.transform(spin, frame), momentum));
        EXPECT_TRUE(isNear(tensor.getWorldTensor(frame).transform(spin), momentum));
        EXPECT_TRUE(isNear(tensor.transformInverted(momentum, frame), spin));
        EXPECT_TRUE(isNear(tensor.getWorldTensorInverted(frame).transform(momentum), spin));
    }

    // A zero tensor has no inverse. It yields zero instead of dividing, which lets it stand for a
    // body that no momentum can turn.
    EXPECT_EQ(InertiaTensor().transformInverted({1, 2, 3}, Frame()), Vector());
    EXPECT_EQ(InertiaTensor().getWorldTensorInverted(Frame()).getType(), InertiaType::Zero);
}

} // namespace
} // namespace vek::test
