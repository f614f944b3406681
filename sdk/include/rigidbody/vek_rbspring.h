#pragma once

#include "rigidbody/vek_rbbreakablejoint.h"
#include "vek_string.h"

namespace vek {

/// The common part of the spring dampers. They do not block interactions.
///
/// In the stable mode the damper is a row that tries to stop the motion, and the spring a row that tries to
/// halve the deflection in one step. What makes them a damper and a spring is that their impulses are limited
/// to what the real thing would deliver in that step.
template <typename Base, typename Row>
class RBSpring : public Base {
public:
    /// The spring constant: force per unit of stretch, or torque per radian.
    void setK(float k) {
        m_k = k;
        VEK_REPUBLISH(this, "K", m_k);
    }
    float getK() const { return m_k; }

    /// The damping constant: force or torque per unit of relative speed.
    void setD(float d) {
        m_d = d;
        VEK_REPUBLISH(this, "D", m_d);
    }
    float getD() const { return m_d; }

    void setSimulationMode(RBJoint::SimulationMode mode) {
        m_mode = mode;
        publishMode(false);
    }
    RBJoint::SimulationMode getSimulationMode() const { return m_mode; }

    const Row* getDamperConstraint() const { return &m_damperRow; }
    const Row* getSpringConstraint() const { return &m_springRow; }

    void collectConstraints(Array<RBConstraint*>* rows) override {
        if (m_damperRowInUse)
            rows->append(&m_damperRow);
        if (m_springRowInUse)
            rows->append(&m_springRow);
    }

    bool hasContact() const override { return !this->isBroken() && (m_k > 0 || m_d > 0); }

    void onInsert() override {
        m_damperRowInUse = m_springRowInUse = false;
        Base::onInsert();
    }

    void onInteract(float dt) override {
        m_damperRowInUse = m_springRowInUse = false;
        if (!this->isBroken() && this->hasBodies())
            act(dt);
    }

protected:
    using Base::Base;

    /// One step of the unbroken spring.
    virtual void act(float dt) = 0;

    /// The force or torque of the fast mode.
    float getLoad(float deflection, float speed) const { return deflection * m_k + speed * m_d; }

    /// The stable mode. `place` puts a row where the spring acts; `springTarget` is the spring row's target.
    template <typename Place>
    void handOverRows(float deflection, float speed, float springTarget, float dt, Place place) {
        const auto use = [&](Row& row, float target, float impulse) {
            place(row);
            row.setTarget(target);
            this->handOver(row, -std::abs(impulse), std::abs(impulse));
        };
        m_damperRowInUse = m_d > 0;
        if (m_damperRowInUse)
            use(m_damperRow, 0, speed * m_d * dt);
        m_springRowInUse = m_k > 0;
        if (m_springRowInUse)
            use(m_springRow, springTarget, deflection * m_k * dt);
    }

    void publishConstants(bool first) const {
        VEK_WRITE_PARAMETER(this, first, "K", m_k);
        VEK_WRITE_PARAMETER(this, first, "D", m_d);
    }

    void publishMode(bool first) const {
        VEK_WRITE_PARAMETER(this, first, "Simulation mode",
                            String(m_mode == RBJoint::SimulationMode::Fast ? "Fast" : "Stable"));
    }

    float m_k = 0;
    float m_d = 0;
    RBJoint::SimulationMode m_mode = RBJoint::SimulationMode::Stable;

private:
    void collectOwnRows(Array<RBConstraint*>& rows) override {
        rows.append(&m_damperRow);
        rows.append(&m_springRow);
    }

    Row m_damperRow;
    Row m_springRow;
    bool m_damperRowInUse = false;
    bool m_springRowInUse = false;
};

} // namespace vek
