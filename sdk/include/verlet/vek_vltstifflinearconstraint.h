#pragma once

#include "verlet/vek_vltlinearconstraint.h"

namespace vek {

/// Holds two particles at a rest length, which starts as their present distance.
class VEK_API VLTStiffLinearConstraint : public VLTLinearConstraint {
public:
    VLTStiffLinearConstraint(VLTObject* object, unsigned particle0, unsigned particle1)
        : VLTLinearConstraint(ConstraintType::Stiff, object, particle0, particle1) {}

    float getRestLength() const { return m_restLength; }
    void setRestLength(float length) { m_restLength = length; }

private:
    float m_restLength = getLength();
};

} // namespace vek
