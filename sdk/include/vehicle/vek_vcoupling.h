#pragma once

#include "vehicle/vek_vcomponent.h"
#include "vehicle/vek_vimpulserow.h"
#include "vehicle/vek_vsolvedvelocities.h"

namespace vek {

class VAxle;

/// What the components that join two axles have in common.
///
/// The axles must be in the coupling's vehicle; one that leaves it is forgotten. A missing axle stands still
/// whatever the impulse, so a coupling with one axle brakes it.
class VEK_API VCoupling : public VComponent {
public:
    void setAxle1(VAxle* axle) { m_axle1 = axle; }
    VAxle* getAxle1() const { return m_axle1; }

    void setAxle2(VAxle* axle) { m_axle2 = axle; }
    VAxle* getAxle2() const { return m_axle2; }

    /// The angular impulse that axle 1 received in the last solve.
    float getMagnitude() const { return m_row.magnitude; }

    bool isSolved() const override;
    void onComponentRemoved(VComponent* other) override;

protected:
    VCoupling() = default;

    /// Starts a solve that turns axle 2 at `ratio` times the speed of axle 1, with an impulse of at most
    /// `limit`. The magnitude of the last solve is applied again, as a first guess.
    void prepare(float ratio, float limit);
    void forgetMagnitude() { m_row.magnitude = 0; }
    void correct();

private:
    VSolvedVelocities<2>::Velocities getVelocities() const;
    void applyImpulse(float impulse);

    VAxle* m_axle1 = nullptr;
    VAxle* m_axle2 = nullptr;
    float m_ratio = 1;
    VImpulseRow m_row;
    VSolvedVelocities<2> m_solvedAt;
};

} // namespace vek
