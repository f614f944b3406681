#pragma once

#include "verlet/vek_vltangularconstraint.h"

namespace vek {

/// Holds a fold at a rest angle, which starts as its present angle.
class VEK_API VLTStiffAngularConstraint : public VLTAngularConstraint {
public:
    VLTStiffAngularConstraint(VLTObject* object, unsigned particle0, unsigned particle1, unsigned particle2,
                              unsigned particle3)
        : VLTAngularConstraint(ConstraintType::Stiff, object, particle0, particle1, particle2, particle3) {}

    /// Stored wrapped into [0, 2 pi).
    void setRestAngle(float angle) { m_restAngle = validateAngle(angle); }
    float getRestAngle() const { return m_restAngle; }

private:
    float m_restAngle = getAngle();
};

} // namespace vek
