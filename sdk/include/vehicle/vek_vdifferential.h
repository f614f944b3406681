#pragma once

#include "vehicle/vek_vcomponent.h"
#include "vehicle/vek_vimpulserow.h"
#include "vehicle/vek_vsolvedvelocities.h"

namespace vek {

class VAxle;

/// Lets one axle drive two others and does no work of its own: the input turns at the mean of the outputs'
/// speeds weighted by the ratio, ratio × output 1 + (1 - ratio) × output 2, and its torque is shared between
/// them in the same parts. With one output missing, each weight is one half, so the input turns at half the
/// speed of the output that remains.
///
/// The axles must be in the differential's vehicle; one that leaves it is forgotten. A missing axle stands
/// still whatever the impulse.
class VEK_API VDifferential : public VComponent {
    VEK_COMPONENT(VDifferential, VComponent, 5024)

public:
    VDifferential() : VDifferential(0.5f, 0) {}
    /// Unlike the setters, this does not clamp.
    VDifferential(float ratio, float lock);

    void setInAxle(VAxle* axle) { m_inAxle = axle; }
    VAxle* getInAxle() const { return m_inAxle; }

    void setOutAxle1(VAxle* axle) { m_outAxle1 = axle; }
    VAxle* getOutAxle1() const { return m_outAxle1; }

    void setOutAxle2(VAxle* axle) { m_outAxle2 = axle; }
    VAxle* getOutAxle2() const { return m_outAxle2; }

    /// The share of the torque that goes to output 1, clamped to [0, 1].
    void setRatio(float ratio);
    float getRatio() const { return m_ratio; }

    /// The share of the outputs' difference in speed that each round removes, clamped to [0, 1].
    void setLock(float lock);
    float getLock() const { return m_lock; }

    /// Angular impulses of the last solve: half of what the input received, and what the lock gave output 1.
    float getDifferentialMagnitude() const { return m_differentialRow.magnitude; }
    float getLockMagnitude() const { return m_lockRow.magnitude; }

    void serialize(SerializeOutputAdapter* out) override;
    void serialize(SerializeInputAdapter* in) override;
    void beforeSolve(float dt) override;
    void onSolve(float dt) override;
    bool isSolved() const override;
    void onComponentRemoved(VComponent* other) override;

private:
    bool hasBothOutputs() const { return m_outAxle1 && m_outAxle2; }
    float outputShare() const;
    bool isLocking() const { return m_lock > 0 && hasBothOutputs(); }
    VSolvedVelocities<3>::Velocities getVelocities() const;
    void applyDifferentialImpulse(float impulse);
    void applyLockImpulse(float impulse);
    void publishSettings(bool first) const;
    void publishMagnitudes(bool first) const;

    VAxle* m_inAxle = nullptr;
    VAxle* m_outAxle1 = nullptr;
    VAxle* m_outAxle2 = nullptr;
    float m_ratio;
    float m_lock;
    VImpulseRow m_differentialRow;
    VImpulseRow m_lockRow;
    VSolvedVelocities<3> m_solvedAt;
};

} // namespace vek
