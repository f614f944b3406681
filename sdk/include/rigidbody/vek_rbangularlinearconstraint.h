#pragma once

#include "rigidbody/vek_rbconstraint.h"

namespace vek {

/// A row that couples the spin of body 1 about axis 1 to the velocity of body 2 along axis 2, as a pinion
/// drives a rack.
class VEK_API RBAngularLinearConstraint : public RBConstraint {
    VEK_ITEM(RBAngularLinearConstraint, RBConstraint, 2073)

public:
    RBAngularLinearConstraint();

    bool isAngularLinearConstraint() const override { return true; }
};

} // namespace vek
