#pragma once

#include "vehicle/vek_vcoupling.h"
#include "vek_array.h"
#include "vek_buffer.h"

namespace vek {

/// Turns axle 2, the output, at the current gear's ratio times the speed of axle 1, through a clutch.
///
/// A negative ratio reverses, and a ratio of 0 is neutral. A new gearbox is in gear 0 with its clutch open.
class VEK_API VGearbox : public VCoupling {
    VEK_COMPONENT(VGearbox, VCoupling, 5023)

public:
    static constexpr float defaultMaximumClutchTorque = 1e9f;

    /// The ratios are copied. Without any, all are 0.
    /// @{
    explicit VGearbox(unsigned numberOfGears, const float* ratios = nullptr);
    explicit VGearbox(const Array<float>& ratios) : VGearbox(ratios.getCount(), ratios.getData()) {}
    /// @}

    unsigned getNumberOfGears() const { return m_ratios.getCount(); }

    /// These return false, and change nothing, if there is no such gear.
    /// @{
    bool setGear(unsigned gear);
    bool shiftUp() { return setGear(m_gear + 1); }
    bool shiftDown() { return setGear(m_gear - 1); }
    bool setRatio(unsigned gear, float ratio);
    /// @}

    unsigned getGear() const { return m_gear; }

    /// 0 if there is no such gear.
    float getRatio(unsigned gear) const { return gear < getNumberOfGears() ? m_ratios[gear] : 0; }
    float getRatio() const { return getRatio(m_gear); }

    /// The share of the maximum torque that the clutch can carry, clamped to [0, 1].
    void setClutch(float engagement);
    float getClutch() const { return m_clutch; }

    /// Measured at the input.
    void setMaximumClutchTorque(float torque);
    float getMaximumClutchTorque() const { return m_maximumClutchTorque; }

    void serialize(SerializeOutputAdapter* out) override;
    void serialize(SerializeInputAdapter* in) override;
    void beforeSolve(float dt) override;
    void onSolve(float dt) override;

protected:
    VGearbox() : VGearbox(0) {}

private:
    friend class VehicleModule;

    void publishRatio(unsigned gear, bool first) const;
    void publishGears(bool first) const;

    Buffer<float> m_ratios;
    unsigned m_gear = 0;
    float m_clutch = 0;
    float m_maximumClutchTorque = defaultMaximumClutchTorque;
};

} // namespace vek
