#pragma once

#include "verlet/vek_vltsimpleangularconstraint.h"

namespace vek {

/// Holds the angle at a particle at a rest angle, which starts as the present one.
class VEK_API VLTStiffSimpleAngularConstraint : public VLTSimpleAngularConstraint {
public:
    VLTStiffSimpleAngularConstraint(VLTObject* object, unsigned particle0, unsigned particle1,
                                    unsigned particle2)
        : VLTSimpleAngularConstraint(ConstraintType::Stiff, object, particle0, particle1, particle2) {}

    /// Stored folded into [0, pi].
    void setRestAngle(float angle) { m_restAngle = validateAngle(angle); }
    float getRestAngle() const { return m_restAngle; }

private:
    float m_restAngle = getAngle();
};

} // namespace vek
