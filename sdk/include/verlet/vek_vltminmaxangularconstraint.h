#pragma once

#include "verlet/vek_vltangularconstraint.h"

namespace vek {

/// Keeps the angle of a fold on the arc from a minimum up to a maximum. The arc may pass through 0.
class VEK_API VLTMinMaxAngularConstraint : public VLTAngularConstraint {
public:
    VLTMinMaxAngularConstraint(VLTObject* object, unsigned particle0, unsigned particle1, unsigned particle2,
                               unsigned particle3, float minAngle, float maxAngle, float damping);

    /// Both are wrapped into [0, 2 pi); a minimum that then exceeds the maximum is lowered by 2 pi.
    /// @{
    void setMinAngle(float angle);
    void setMaxAngle(float angle);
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
    void orderRange();

    float m_minAngle;
    float m_maxAngle;
    float m_damping;
    float m_previousAngle = getAngle();
};

} // namespace vek
