#include "verlet/vek_vltiterativesolver.h"

#include "vek_vltdihedral.h"
#include "verlet/vek_vltminmaxangularconstraint.h"
#include "verlet/vek_vltminmaxlinearconstraint.h"
#include "verlet/vek_vltminmaxsimpleangularconstraint.h"
#include "verlet/vek_vltstiffangularconstraint.h"
#include "verlet/vek_vltstifflinearconstraint.h"
#include "verlet/vek_vltstiffsimpleangularconstraint.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace vek {
namespace {

using ConstraintType = VLTConstraint::ConstraintType;

/// The most that one relaxation turns a pair of arms, in radians.
constexpr float maxAngularCorrection = 1.5f;

/// The equivalent turn within [-pi, pi].
float shortestTurn(float angle) {
    return std::abs(angle) > pi ? std::remainder(angle, twoPi) : angle;
}

/// The fraction of its length that a constraint should lose.
float takeCorrectionFactor(VLTLinearConstraint& constraint, float length) {
    if (constraint.getType() == ConstraintType::Stiff)
        return (length - static_cast<VLTStiffLinearConstraint&>(constraint).getRestLength()) / length;

    auto& range = static_cast<VLTMinMaxLinearConstraint&>(constraint);
    const float allowed =
        length > range.getMaxLength() ? range.getMaxLength() : std::max(length, range.getMinLength());
    const float change = length - range.getPreviousLength();
    range.setPreviousLength(allowed);
    return allowed != length ? (length - allowed) / length : change * range.getDamping();
}

/// How far an angle lies outside a range or, within it, the damped change since the last relaxation.
template <typename MinMaxConstraint>
float takeRangeError(MinMaxConstraint& range, float angle) {
    const float allowed =
        angle < range.getMinAngle() ? range.getMinAngle() : std::min(angle, range.getMaxAngle());
    const float change = shortestTurn(angle - range.getPreviousAngle());
    range.setPreviousAngle(allowed);
    return allowed != angle ? angle - allowed : change * range.getDamping();
}

float takeAngleError(VLTSimpleAngularConstraint& constraint, float angle) {
    if (constraint.getType() == ConstraintType::Stiff)
        return angle - static_cast<VLTStiffSimpleAngularConstraint&>(constraint).getRestAngle();
    return takeRangeError(static_cast<VLTMinMaxSimpleAngularConstraint&>(constraint), angle);
}

float takeAngleError(VLTAngularConstraint& constraint, float angle) {
    if (constraint.getType() == ConstraintType::Stiff)
        return shortestTurn(angle - static_cast<VLTStiffAngularConstraint&>(constraint).getRestAngle());

    // Taken within half a turn of the middle of the range, an angle outside it goes to the nearer end.
    auto& range = static_cast<VLTMinMaxAngularConstraint&>(constraint);
    const float middle = (range.getMinAngle() + range.getMaxAngle()) * 0.5f;
    if (angle - middle > pi)
        angle -= twoPi;
    else if (angle - middle < -pi)
        angle += twoPi;
    return takeRangeError(range, angle);
}

float limitCorrection(float error) {
    return std::clamp(error, -maxAngularCorrection, maxAngularCorrection);
}

// Both ends move along the same offset, each by its share of the inverse mass, so that the link reaches the
// length it aims at in one relaxation while the centre of mass stays where it is.
float satisfyLinearConstraint(VLTLinearConstraint& constraint) {
    const Vector offset = constraint.getLengthVector();
    const float length = offset.getLength();
    if (length == 0)
        return 0;

    VLTObject& object = *constraint.getVLTObject();
    const float inverseMass0 = object.getParticleMassInverted(constraint.getParticle0());
    const float inverseMass1 = object.getParticleMassInverted(constraint.getParticle1());
    const float factor = takeCorrectionFactor(constraint, length);
    const float inverseMass = inverseMass0 + inverseMass1;
    if (inverseMass > 0) { // Between two pins nothing moves.
        const Vector correction = offset * (factor / inverseMass);
        object.addToParticlePosition(constraint.getParticle0(), correction * inverseMass0);
        object.addToParticlePosition(constraint.getParticle1(), correction * -inverseMass1);
    }
    return factor * length;
}

/// How an angle measured about the unit `axis`, from arm 1 to arm 2, changes as the tips of the arms move. A
/// tip moving along axis × arm turns its arm about the axis by 1/|arm| per unit length: arm 1 towards arm 2,
/// closing the angle, and arm 2 away from arm 1, opening it.
struct TipGradients {
    TipGradients(const Vector& axis, const Vector& arm1, const Vector& arm2)
        : tip1(axis.cross(arm1) * (-1 / arm1.getLengthSquared())),
          tip2(axis.cross(arm2) * (1 / arm2.getLengthSquared())) {}

    Vector tip1;
    Vector tip2;
};

// The particles move along the gradient of the angle, each in proportion to its inverse mass: the least
// mass-weighted change that closes the error to first order. Like the angle itself, the change is blind to
// moving or turning all the particles together, so it keeps their momentum and angular momentum, and it takes
// energy out of the motion that opens or closes the angle, never adds it. (Turning the arms about the apex or
// the axis and then shifting the particles back onto their centre of mass closes the angle at once, but it
// turns them as a whole where arms or masses differ, and leaves a light apex beside a heavy tip without its
// share of the reaction: a chain then pumps itself up without bound.)
template <typename Constraint, std::size_t count>
void moveAlongGradient(Constraint& constraint, const std::array<Vector, count>& gradients, float error) {
    VLTObject& object = *constraint.getVLTObject();
    std::array<float, count> inverseMasses;
    float resistance = 0;
    for (unsigned i = 0; i < count; ++i) {
        inverseMasses[i] = object.getParticleMassInverted(constraint.getParticle(i));
        resistance += inverseMasses[i] * gradients[i].getLengthSquared();
    }
    // Either nothing that may move can turn the angle, or an arm lies so near the axis that its turn has no
    // finite rate.
    if (!(resistance > 0 && std::isfinite(resistance)))
        return;

    const float multiplier = -error / resistance;
    for (unsigned i = 0; i < count; ++i)
        if (inverseMasses[i] != 0) // A pin stays exactly where it is.
            object.addToParticlePosition(constraint.getParticle(i),
                                         gradients[i] * (inverseMasses[i] * multiplier));
}

float satisfySimpleAngularConstraint(VLTSimpleAngularConstraint& constraint) {
    const Vector arm1 = constraint.getVector1();
    const Vector arm2 = constraint.getVector2();
    const Vector normal = arm1.cross(arm2);
    if (normal.getLengthSquared() < epsilon)
        return 0;

    const float error = limitCorrection(takeAngleError(constraint, constraint.getAngle()));
    const TipGradients tips(normal.normalize(), arm1, arm2);
    moveAlongGradient(constraint, std::array{-(tips.tip1 + tips.tip2), tips.tip1, tips.tip2}, error);
    return error;
}

// The fold turns about its axis as the tips move about it, and the axis itself moves with its ends. An arm
// that leaves the axis at the fraction s of the way from particle 0 to particle 3 leans on the ends as on a
// lever: of its tip's gradient, the share s falls on particle 3 and the rest on particle 0, both reversed.
float satisfyAngularConstraint(VLTAngularConstraint& constraint) {
    const VLTDihedral fold(constraint);
    if (fold.isDegenerate())
        return 0;

    const float error = limitCorrection(takeAngleError(constraint, fold.getAngle()));
    // An arm that is mere rounding error may lie along the axis, and has no tangent then.
    if (fold.axis.cross(fold.arm1).getLengthSquared() == 0 ||
        fold.axis.cross(fold.arm2).getLengthSquared() == 0)
        return 0;

    const TipGradients tips(fold.axis, fold.arm1, fold.arm2);
    const float axisLength = fold.axis.getOriginalLength();
    const float leverShare1 = fold.axis.dot(constraint.getVector1()) / axisLength;
    const float leverShare2 = fold.axis.dot(constraint.getVector2()) / axisLength;
    const Vector axisEndGradient = -(tips.tip1 * leverShare1 + tips.tip2 * leverShare2);
    moveAlongGradient(
        constraint,
        std::array{-(tips.tip1 + tips.tip2 + axisEndGradient), tips.tip1, tips.tip2, axisEndGradient}, error);
    return error;
}

/// Relaxes every second constraint from `first` on, and raises `largestError` to the errors met.
template <auto satisfy, typename Constraint>
void relaxAlternate(const Array<Constraint*>& constraints, unsigned first, bool evenInactive,
                    float& largestError) {
    for (unsigned index = first; index < constraints.getCount(); index += 2) {
        Constraint& constraint = *constraints[index];
        if (!evenInactive && !constraint.isActive())
            continue;
        const ConstraintType type = constraint.getType();
        const bool hasEffect = type == ConstraintType::Stiff || type == ConstraintType::MinMax;
        largestError = std::max(largestError, hasEffect ? std::abs(satisfy(constraint)) : 0.0f);
    }
}

} // namespace

void VLTIterativeSolver::solve(const Array<VLTObject*>* objects) {
    m_angularError = noError;
    m_linearError = noError;
    for (const VLTObject* object : *objects)
        solveInterlaced(*object);
}

// The links come after all the angles and folds of an iteration, so that it ends with the lengths that their
// corrections disturbed put back. Links relaxed between the angles of even and of odd indexes leave the
// disturbance of the odd ones in place, where it turns into motion: at one iteration, a swinging chain with
// stiff angles then gains energy.
void VLTIterativeSolver::solveInterlaced(const VLTObject& object) {
    const bool all = object.getAllConstraintsAsActive();
    m_numberOfIterations = 0;
    for (unsigned iteration = 0; iteration < m_maximumIterations; ++iteration) {
        for (const unsigned parity : {0u, 1u}) {
            relaxAlternate<satisfyAngularConstraint>(object.m_angularConstraints, parity, all,
                                                     m_angularError);
            relaxAlternate<satisfySimpleAngularConstraint>(object.m_simpleAngularConstraints, parity, all,
                                                           m_angularError);
        }
        for (const unsigned parity : {0u, 1u})
            relaxAlternate<satisfyLinearConstraint>(object.m_linearConstraints, parity, all, m_linearError);
        m_numberOfIterations += 2;
        if (m_angularError < m_maximumAngularError && m_linearError < m_maximumLinearError)
            break;
    }
}

} // namespace vek
