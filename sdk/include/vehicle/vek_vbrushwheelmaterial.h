#pragma once

#include "vehicle/vek_vwheelmaterial.h"

namespace vek {

/// A tyre whose tread bends like the bristles of a brush. Its grip grows with the slip, and levels off at the
/// pair's dynamic friction as more and more of the tread slides.
///
/// Only the sizes of the rim's and the ground's speeds are compared, not their signs. When both are 0, or
/// when both and its side speed are at or below 1 cm/s, the tyre stands and grips with the pair's static
/// friction.
class VEK_API VBrushWheelMaterial : public VWheelMaterial {
    VEK_ITEM(VBrushWheelMaterial, VWheelMaterial, 5007)

public:
    static constexpr float defaultLateralStiffness = 100;
    static constexpr float defaultLongitudinalStiffness = 10;

    VBrushWheelMaterial();
    /// Its frictions must not be negative.
    VBrushWheelMaterial(float staticFriction, float dynamicFriction, float restitution, float rollingFriction,
                        float lateralStiffness, float longitudinalStiffness);

    /// At small slips, a friction coefficient is half the stiffness times the slip ratio.
    /// @{
    void setLateralStiffness(float stiffness) { m_lateralStiffness = stiffness; }
    void setLongitudinalStiffness(float stiffness) { m_longitudinalStiffness = stiffness; }
    float getLateralStiffness() const { return m_lateralStiffness; }
    float getLongitudinalStiffness() const { return m_longitudinalStiffness; }
    /// @}

    void computeFrictionCoeficients(const VWheelRBInteraction* interaction, float lateralVelocity,
                                    float longitudinalVelocity, float rimVelocity, float& lateralCoefficient,
                                    float& longitudinalCoefficient) override;

    void serialize(SerializeOutputAdapter* out) override;
    void serialize(SerializeInputAdapter* in) override;

private:
    void publish(bool first) const;

    float m_lateralStiffness;
    float m_longitudinalStiffness;
};

} // namespace vek
