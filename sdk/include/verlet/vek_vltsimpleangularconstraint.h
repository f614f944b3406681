#pragma once

#include "verlet/vek_vltconstraint.h"

namespace vek {

/// Constrains the angle at particle 0 between particles 1 and 2, in radians.
/// The solver leaves three particles in a line alone, since they give it no plane to turn them in.
class VEK_API VLTSimpleAngularConstraint : public VLTConstraint {
public:
    unsigned getParticle(unsigned i) const { return m_particles[i]; }

    /// From particle 0 to particles 1 and 2.
    /// @{
    Vector getVector1() const { return getVectorBetween(m_particles[0], m_particles[1]); }
    Vector getVector2() const { return getVectorBetween(m_particles[0], m_particles[2]); }
    /// @}

    /// From 0 to pi; 0 when either vector is zero.
    float getAngle() const { return getVector1().getAngleTo(getVector2()); }

protected:
    VLTSimpleAngularConstraint(ConstraintType type, VLTObject* object, unsigned particle0, unsigned particle1,
                               unsigned particle2)
        : VLTConstraint(type, object), m_particles{particle0, particle1, particle2} {}

    /// Folds an angle into [0, pi].
    static float validateAngle(float angle);

private:
    unsigned m_particles[3];
};

} // namespace vek
