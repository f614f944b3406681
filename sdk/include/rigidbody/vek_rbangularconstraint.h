#pragma once

#include "rigidbody/vek_rbconstraint.h"

namespace vek {

/// A row on the angular velocities of the two bodies. Its impulse is an angular momentum.
class VEK_API RBAngularConstraint : public RBConstraint {
    VEK_ITEM(RBAngularConstraint, RBConstraint, 2018)

public:
    RBAngularConstraint();

    bool isAngularConstraint() const override { return true; }

    /// The spin of body 2 about axis 2, less that of body 1 about axis 1. The axes are not normalized.
    float getRelativeConstraintVelocity() const;
};

} // namespace vek
