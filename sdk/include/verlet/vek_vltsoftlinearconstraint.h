#pragma once

#include "verlet/vek_vltlinearconstraint.h"

namespace vek {

/// Describes a spring between two particles, at rest at their present distance.
/// It is for a host's own solver: under the `VLTIterativeSolver` it has no effect.
class VEK_API VLTSoftLinearConstraint : public VLTLinearConstraint {
public:
    VLTSoftLinearConstraint(VLTObject* object, unsigned particle0, unsigned particle1, float stiffness)
        : VLTLinearConstraint(ConstraintType::Soft, object, particle0, particle1), m_stiffness(stiffness) {}

    float getRestLength() const { return m_restLength; }
    void setRestLength(float length) { m_restLength = length; }

    float getStiffness() const { return m_stiffness; }
    void setStiffness(float stiffness) { m_stiffness = stiffness; }

private:
    float m_restLength = getLength();
    float m_stiffness;
};

} // namespace vek
