#pragma once

#include "rigidbody/vek_rbconstraint.h"

namespace vek {

/// A row on the velocities of the two bodies' origins. It never turns a body.
class VEK_API RBLinearConstraint : public RBConstraint {
    VEK_ITEM(RBLinearConstraint, RBConstraint, 2017)

public:
    RBLinearConstraint();

    bool isLinearConstraint() const override { return true; }

    /// The velocity of body 2 less that of body 1.
    Vector getRelativeVelocity() const;

    /// The same, with each body's velocity taken along its normalized axis.
    float getRelativeConstraintVelocity() const;
};

} // namespace vek
