#pragma once

#include "vehicle/vek_vcoupling.h"

namespace vek {

/// Turns two axles at the same speed, whatever torque that takes.
class VEK_API VConnection : public VCoupling {
    VEK_COMPONENT(VConnection, VCoupling, 5025)

public:
    VConnection();

    void beforeSolve(float dt) override;
    void onSolve(float dt) override;
};

} // namespace vek
