#pragma once

#include "verlet/vek_vltconstraint.h"

namespace vek {

/// Constrains the angle of a fold: that between particles 1 and 2 around the axis from particle 0 to
/// particle 3. Angles are in radians.
class VEK_API VLTAngularConstraint : public VLTConstraint {
public:
    unsigned getParticle(unsigned i) const { return m_particles[i]; }

    /// From particle 0 to particles 1, 2 and 3.
    /// @{
    Vector getVector1() const { return getVectorBetween(m_particles[0], m_particles[1]); }
    Vector getVector2() const { return getVectorBetween(m_particles[0], m_particles[2]); }
    Vector getAxisVector() const { return getVectorBetween(m_particles[0], m_particles[3]); }
    /// @}

    /// From particle 1 to particle 2, right-handed about the axis, from 0 to 2 pi. It is 0 when the axis has
    /// no length or one of the two lies on it.
    float getAngle() const;

protected:
    VLTAngularConstraint(ConstraintType type, VLTObject* object, unsigned particle0, unsigned particle1,
                         unsigned particle2, unsigned particle3)
        : VLTConstraint(type, object), m_particles{particle0, particle1, particle2, particle3} {}

    /// Wraps an angle into [0, 2 pi).
    static float validateAngle(float angle);

private:
    unsigned m_particles[4];
};

} // namespace vek
