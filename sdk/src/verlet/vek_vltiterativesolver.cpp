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

bool isPinned(const VLTObject& object, unsigned particle) {
    return object.getParticleMassInverted(particle) == 0;
}

/// The part of `whole` that falls to a side of weight `own` against one of weight `other`. A side of infinite
/// weight takes none, and leaves all of it to a finite other side.
float getShare(float own, float other, float whole = 1) {
    if (std::isinf(other))
        return std::isinf(own) ? 0 : whole;
    return whole * other / (own + other); // 0 for an infinite `own`.
}

/// Particles of infinite mass outweigh all others: where there are some, the centre is theirs.
Point getCM(const VLTObject& object, const std::array<unsigned, 3>& particles) {
    const bool anyPinned =
        std::any_of(particles.begin(), particles.end(), [&](unsigned i) { return isPinned(object, i); });
    Vector moment;
    float totalMass = 0;
    for (const unsigned particle : particles) {
        const float mass =
            anyPinned ? (isPinned(object, particle) ? 1.0f : 0.0f) : object.getParticleMass(particle);
        moment += Vector(object.getParticlePosition(particle)) * mass;
        totalMass += mass;
    }
    return Point(moment * (1 / totalMass));
}

/// The three particles that a fold moves: an apex and the tips of two arms.
class Wedge {
public:
    template <typename Constraint>
    explicit Wedge(const Constraint& constraint)
        : m_object(*constraint.getVLTObject()),
          m_particles{constraint.getParticle(0), constraint.getParticle(1), constraint.getParticle(2)} {}

    const Point& getPosition(unsigned i) const { return m_object.getParticlePosition(m_particles[i]); }

    /// The part of a turn that falls to arm 1: the heavier and longer arm turns less.
    float getShareOfArm1(float turn, float length1, float length2) const {
        const float weight1 = m_object.getParticleMass(m_particles[1]) * length1;
        const float weight2 = m_object.getParticleMass(m_particles[2]) * length2;
        return getShare(weight1, weight2, turn);
    }

    /// Then shifts all three particles so that their centre of mass stays where it was. Particles of infinite
    /// mass stay where they are.
    void placeTips(const Point& tip1, const Point& tip2) {
        const Point centre = getCM(m_object, m_particles);
        place(m_particles[1], tip1);
        place(m_particles[2], tip2);
        const Vector shift = centre - getCM(m_object, m_particles);
        for (const unsigned particle : m_particles)
            place(particle, m_object.getParticlePosition(particle) + shift);
    }

private:
    void place(unsigned particle, const Point& position) {
        if (!isPinned(m_object, particle))
            m_object.setParticlePosition(particle, position);
    }

    VLTObject& m_object;
    std::array<unsigned, 3> m_particles;
};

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

/// How far the tip of an arm moves when the arm turns about `axis`: a step along the tangent, of length
/// r·tan(angle) to third order, and from there back onto the circle.
Vector getSwing(const Vector& arm, float length, const Direction& axis, float angle) {
    constexpr float third = 0.3333333f;
    const Vector step = axis.cross(arm).normalize() * (length * angle * (1 + square(angle) * third));
    return (arm + step).normalize() * length - arm;
}

float satisfyLinearConstraint(VLTLinearConstraint& constraint) {
    const Vector offset = constraint.getLengthVector();
    const float length = offset.getLength();
    if (length == 0)
        return 0;

    VLTObject& object = *constraint.getVLTObject();
    const float mass0 = object.getParticleMass(constraint.getParticle0());
    const float shareOf1 = getShare(object.getParticleMass(constraint.getParticle1()), mass0);
    const float shareOf0 = std::isinf(mass0) ? 0 : 1 - shareOf1;
    const float factor = takeCorrectionFactor(constraint, length);
    object.addToParticlePosition(constraint.getParticle0(), offset * (factor * shareOf0));
    object.addToParticlePosition(constraint.getParticle1(),
                                 constraint.getLengthVector() * -(factor * shareOf1));
    return factor * length;
}

// The particles move along the gradient of the angle, each in proportion to its inverse mass: the least
// mass-weighted change that closes the error to first order. Like the angle itself, the change is blind to
// moving or turning all three together, so it keeps their momentum and angular momentum, and it takes energy
// out of the motion that opens or closes the angle, never adds it. (Turning the arms about the apex and then
// shifting all three back onto their centre of mass closes the angle at once, but it turns the wedge as a
// whole where arms or masses differ, and leaves a light apex beside a heavy tip without its share of the
// reaction: a chain then pumps itself up without bound.)
float satisfySimpleAngularConstraint(VLTSimpleAngularConstraint& constraint) {
    const Vector arm1 = constraint.getVector1();
    const Vector arm2 = constraint.getVector2();
    const Vector normal = arm1.cross(arm2);
    if (normal.getLengthSquared() < epsilon)
        return 0;

    const float error = limitCorrection(takeAngleError(constraint, constraint.getAngle()));
    // With a the unit normal, a tip moving along a × arm turns its arm about a by 1/|arm| per unit length:
    // arm 1 towards arm 2, closing the angle, and arm 2 away from arm 1, opening it.
    const Vector axis = normal.normalize();
    const Vector gradient1 = axis.cross(arm1) * (-1 / arm1.getLengthSquared());
    const Vector gradient2 = axis.cross(arm2) * (1 / arm2.getLengthSquared());
    const std::array<Vector, 3> gradients{-(gradient1 + gradient2), gradient1, gradient2};

    VLTObject& object = *constraint.getVLTObject();
    std::array<float, 3> inverseMasses;
    float resistance = 0;
    for (unsigned i = 0; i < 3; ++i) {
        inverseMasses[i] = object.getParticleMassInverted(constraint.getParticle(i));
        resistance += inverseMasses[i] * gradients[i].getLengthSquared();
    }
    if (resistance == 0)
        return error; // All three are pinned.

    const float multiplier = -error / resistance;
    for (unsigned i = 0; i < 3; ++i)
        if (inverseMasses[i] != 0) // A pin stays exactly where it is.
            object.addToParticlePosition(constraint.getParticle(i),
                                         gradients[i] * (inverseMasses[i] * multiplier));
    return error;
}

float satisfyAngularConstraint(VLTAngularConstraint& constraint) {
    const VLTDihedral fold(constraint);
    if (fold.isDegenerate())
        return 0;

    Wedge wedge(constraint);
    const float error = limitCorrection(takeAngleError(constraint, fold.getAngle()));
    // An arm that is mere rounding error may lie along the axis, and has no tangent then.
    if (fold.axis.cross(fold.arm1).getLengthSquared() == 0 ||
        fold.axis.cross(fold.arm2).getLengthSquared() == 0)
        return 0;

    const float turn1 = wedge.getShareOfArm1(error, fold.length1, fold.length2);
    wedge.placeTips(wedge.getPosition(1) + getSwing(fold.arm1, fold.length1, fold.axis, turn1),
                    wedge.getPosition(2) + getSwing(fold.arm2, fold.length2, fold.axis, turn1 - error));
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

void VLTIterativeSolver::solveInterlaced(const VLTObject& object) {
    const bool all = object.getAllConstraintsAsActive();
    m_numberOfIterations = 0;
    for (unsigned iteration = 0; iteration < m_maximumIterations; ++iteration) {
        for (const unsigned parity : {0u, 1u}) {
            relaxAlternate<satisfyLinearConstraint>(object.m_linearConstraints, parity, all, m_linearError);
            relaxAlternate<satisfyAngularConstraint>(object.m_angularConstraints, parity, all,
                                                     m_angularError);
            relaxAlternate<satisfySimpleAngularConstraint>(object.m_simpleAngularConstraints, parity, all,
                                                           m_angularError);
            ++m_numberOfIterations;
        }
        if (m_angularError < m_maximumAngularError && m_linearError < m_maximumLinearError)
            break;
    }
}

} // namespace vek
