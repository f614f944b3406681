/*
 * Measures the fold of an angular constraint and brings the limits of angular constraints into the
 * form that range checks need, with the lower limit not above the upper one after ordering.
 */
#include "vek_vltdihedral.h"
#include "verlet/vek_vltminmaxangularconstraint.h"
#include "verlet/vek_vltsimpleangularconstraint.h"

#include <cmath>

namespace vek {
namespace {

// Takes away whole turns, rounding down, so negative angles come out positive: for -pi/2 the floor
// of -0.25 is -1, which gives 3pi/2.
float wrapAngle(float angle) {
    return angle - std::floor(angle * (1 / twoPi)) * twoPi;
}

} // namespace

float VLTAngularConstraint::getAngle() const {
    const VLTDihedral dihedral(*this);
    // Without an axis or with an arm of no length there is no angle to measure.
    return dihedral.isDegenerate() ? 0 : dihedral.getAngle();
}

float VLTAngularConstraint::validateAngle(float angle) {
    return wrapAngle(angle);
}

// A simple angle has no sense of rotation, so the upper half turn is mirrored onto [0, pi]: 3pi/2
// becomes pi/2.
float VLTSimpleAngularConstraint::validateAngle(float angle) {
    const float wrapped = wrapAngle(angle);
    return wrapped < pi ? wrapped : twoPi - wrapped;
}

VLTMinMaxAngularConstraint::VLTMinMaxAngularConstraint(VLTObject* object, unsigned particle0,
                                                       unsigned particle1, unsigned particle2,
                                                       unsigned particle3, float minAngle, float maxAngle,
                                                       float damping)
    : VLTAngularConstraint(ConstraintType::MinMax, object, particle0, particle1, particle2, particle3),
      m_minAngle(validateAngle(minAngle)),
      m_maxAngle(validateAngle(maxAngle)),
      m_damping(damping) {
    orderRange();
}

void VLTMinMaxAngularConstraint::setMinAngle(float angle) {
    m_minAngle = validateAngle(angle);
    orderRange();
}

void VLTMinMaxAngularConstraint::setMaxAngle(float angle) {
    m_maxAngle = validateAngle(angle);
    orderRange();
}

// Lets a range run through zero: limits of 3pi/2 and pi/2 become -pi/2 and pi/2. The lower limit
// may therefore be negative.
void VLTMinMaxAngularConstraint::orderRange() {
    if (m_minAngle > m_maxAngle)
        m_minAngle -= twoPi;
}

} // namespace vek
