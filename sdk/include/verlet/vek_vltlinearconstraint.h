/*
 * Stores two particle indexes and measures the distance between them from the object's current
 * positions at each call, so nothing here goes stale when particles move.
 */
#pragma once

#include "verlet/vek_vltconstraint.h"

namespace vek {

/// Constrains the distance between two particles.
class VEK_API VLTLinearConstraint : public VLTConstraint {
public:
    unsigned getParticle0() const { return m_particle0; }
    unsigned getParticle1() const { return m_particle1; }
    // Changes only the index; a length that a derived class has stored, such as a previous one, is
    // not measured again.
    void setParticle0(unsigned particle) { m_particle0 = particle; }
    void setParticle1(unsigned particle) { m_particle1 = particle; }

    /// From particle 0 to particle 1.
    Vector getLengthVector() const { return getVectorBetween(m_particle0, m_particle1); }
    // Never negative, whichever particle comes first: an offset of (3, 4, 0) gives 5.
    float getLength() const { return getLengthVector().getLength(); }

protected:
    VLTLinearConstraint(ConstraintType type, VLTObject* object, unsigned particle0, unsigned particle1)
        : VLTConstraint(type, object), m_particle0(particle0), m_particle1(particle1) {}

private:
    unsigned m_particle0;
    unsigned m_particle1;
};

} // namespace vek
