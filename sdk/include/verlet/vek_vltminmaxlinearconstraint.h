#pragma once

#include "verlet/vek_vltlinearconstraint.h"

namespace vek {

/// Keeps the distance of two particles within a range.
class VEK_API VLTMinMaxLinearConstraint : public VLTLinearConstraint {
public:
    VLTMinMaxLinearConstraint(VLTObject* object, unsigned particle0, unsigned particle1, float minLength,
                              float maxLength, float damping)
        : VLTLinearConstraint(ConstraintType::MinMax, object, particle0, particle1),
          m_minLength(minLength),
          m_maxLength(maxLength),
          m_damping(damping) {}

    float getMinLength() const { return m_minLength; }
    void setMinLength(float length) { m_minLength = length; }
    float getMaxLength() const { return m_maxLength; }
    void setMaxLength(float length) { m_maxLength = length; }

    /// Within the range, each relaxation takes back the change of length times the damping *times the
    /// length*: a longer constraint is damped more strongly.
    float getDamping() const { return m_damping; }
    void setDamping(float damping) { m_damping = damping; }

    /// What the last relaxation measured, limited to the range.
    float getPreviousLength() const { return m_previousLength; }
    void setPreviousLength(float length) { m_previousLength = length; }

private:
    float m_minLength;
    float m_maxLength;
    float m_damping;
    float m_previousLength = getLength();
};

} // namespace vek
