#pragma once

#include "vehicle/vek_vcoupling.h"

namespace vek {

/// Turns two axles at the same speed, and slips where that would take more than its maximum torque.
class VEK_API VClutch : public VCoupling {
    VEK_COMPONENT_IDENTITY(VCoupling, 5011)
    VEK_ALLOCATED("VClutch") // The quotes are part of the tag.

public:
    /// 0 at first, so a new clutch transmits nothing.
    void setMaxTorque(float torque) { m_maxTorque = torque; }
    float getMaxTorque() const { return m_maxTorque; }

    void beforeSolve(float dt) override;
    void onSolve(float dt) override;

private:
    float m_maxTorque = 0;
};

} // namespace vek
