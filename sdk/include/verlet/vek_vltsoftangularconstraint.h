#pragma once

#include "verlet/vek_vltangularconstraint.h"

namespace vek {

/// Describes a spring in a fold, at rest at its present angle.
/// It is for a host's own solver: under the `VLTIterativeSolver` it has no effect.
class VEK_API VLTSoftAngularConstraint : public VLTAngularConstraint {
public:
    VLTSoftAngularConstraint(VLTObject* object, unsigned particle0, unsigned particle1, unsigned particle2,
                             unsigned particle3, float stiffness)
        : VLTAngularConstraint(ConstraintType::Soft, object, particle0, particle1, particle2, particle3),
          m_stiffness(stiffness) {}

    /// Stored wrapped into [0, 2 pi).
    void setRestAngle(float angle) { m_restAngle = validateAngle(angle); }
    float getRestAngle() const { return m_restAngle; }

    float getStiffness() const { return m_stiffness; }
    void setStiffness(float stiffness) { m_stiffness = stiffness; }

private:
    float m_restAngle = getAngle();
    float m_stiffness;
};

} // namespace vek
