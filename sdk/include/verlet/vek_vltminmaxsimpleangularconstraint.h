#pragma once

#include "verlet/vek_vltsimpleangularconstraint.h"

namespace vek {

/// Keeps the angle at a particle within a range.
class VEK_API VLTMinMaxSimpleAngularConstraint : public VLTSimpleAngularConstraint {
public:
    VLTMinMaxSimpleAngularConstraint(VLTObject* object, unsigned particle0, unsigned particle1,
                                     unsigned particle2, float minAngle, float maxAngle, float damping)
        : VLTSimpleAngularConstraint(ConstraintType::MinMax, object, particle0, particle1, particle2),
          m_minAngle(validateAngle(minAngle)),
          m_maxAngle(validateAngle(maxAngle)),
          m_damping(damping) {}

    /// Both are stored folded into [0, pi]. Their order is not checked.
    /// @{
    void setMinAngle(float angle) { m_minAngle = validateAngle(angle); }
    void setMaxAngle(float angle) { m_maxAngle = validateAngle(angle); }
    float getMinAngle() const { return m_minAngle; }
    float getMaxAngle() const { return m_maxAngle; }
    /// @}

    /// The fraction of a change of angle within the range that each relaxation takes back.
    float getDamping() const { return m_damping; }
    void setDamping(float damping) { m_damping = damping; }

    /// What the last relaxation measured, limited to the range.
    float getPreviousAngle() const { return m_previousAngle; }
    void setPreviousAngle(float angle) { m_previousAngle = angle; }

private:
    float m_minAngle;
    float m_maxAngle;
    float m_damping;
    float m_previousAngle = getAngle();
};

} // namespace vek
