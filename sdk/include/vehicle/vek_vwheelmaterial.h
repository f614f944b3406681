#pragma once

#include "rigidbody/vek_rbmaterial.h"

namespace vek {

class VWheelRBInteraction;

/// A tyre. It mixes with the ground's material as any two materials do, and grips with the pair's static
/// friction whatever the slip. Override `computeFrictionCoeficients` for another tyre model.
class VEK_API VWheelMaterial : public RBMaterial {
    VEK_ITEM(VWheelMaterial, RBMaterial, 5005)

public:
    static constexpr float defaultStaticFriction = 1.4f;
    static constexpr float defaultDynamicFriction = 1.2f;
    static constexpr float defaultRestitution = 0.5f;
    static constexpr float defaultRollingFriction = 0.0001f;

    VWheelMaterial();
    /// Its frictions must not be negative.
    VWheelMaterial(float staticFriction, float dynamicFriction, float restitution, float rollingFriction);

    /// The torque that resists the spin, per unit of load: a length, not negative.
    void setRollingFriction(float friction) { m_rollingFriction = friction; }
    float getRollingFriction() const { return m_rollingFriction; }

    /// The factors that turn a wheel's load into the bounds of its friction, asked in every round of a solve.
    /// Where they change as a row removes the slip, the wheel asks again at the slips that its impulse would
    /// leave, and grips with the friction of the slip that it leaves. A braked wheel grips with the friction
    /// of the slip before.
    ///
    /// The first two velocities are the ground's relative to the chassis at the contact point, along the
    /// wheel's side and forward directions. `rimVelocity` is the radius times the spin.
    virtual void computeFrictionCoeficients(const VWheelRBInteraction* interaction, float lateralVelocity,
                                            float longitudinalVelocity, float rimVelocity,
                                            float& lateralCoefficient, float& longitudinalCoefficient);

    void serialize(SerializeOutputAdapter* out) override;
    void serialize(SerializeInputAdapter* in) override;

private:
    float m_rollingFriction;
};

} // namespace vek
