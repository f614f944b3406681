#pragma once

#include "vek_direction.h"
#include "verlet/vek_vltangularconstraint.h"

namespace vek {

/// The fold of an angular constraint, seen along its axis.
struct VLTDihedral {
    Direction axis;
    /// From the axis straight out to particles 1 and 2.
    Vector arm1;
    Vector arm2;
    float length1 = arm1.getLength();
    float length2 = arm2.getLength();

    explicit VLTDihedral(const VLTAngularConstraint& constraint)
        : axis(constraint.getAxisVector()),
          arm1(axis.getPerpendicularProjection(constraint.getVector1())),
          arm2(axis.getPerpendicularProjection(constraint.getVector2())) {}

    bool isDegenerate() const { return axis.isZero() || length1 * length2 == 0; }

    /// Only for a fold that is not degenerate.
    float getAngle() const {
        const float angle = clampedAcos(arm1.dot(arm2) / (length1 * length2));
        return angle > 0 && axis.dot(arm1.cross(arm2)) < 0 ? twoPi - angle : angle;
    }
};

} // namespace vek
