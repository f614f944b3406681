#pragma once

#include "vehicle/vek_vaxle.h"
#include "vehicle/vek_vimpulserow.h"
#include "vehicle/vek_vsolvedvelocities.h"

#include <array>

namespace vek {

class EventHandler;

/// An axle that drives itself forwards, and that its own friction brakes.
///
/// At the angular velocity w, with the drive constants d and the brake constants b:
///
///     drive torque = input * (d0 + d1 * w + d2 * w * w), where a negative w counts as 0
///     brake torque = b0 + b1 * |w| + b2 * w * w
class VEK_API VMotor : public VAxle {
    VEK_COMPONENT(VMotor, VAxle, 5022)

public:
    /// The moment of inertia is checked as a `VAxle`'s.
    explicit VMotor(float momentOfInertia = 1);

    /// Between radians per second and revolutions per minute.
    static constexpr float SIToRPM(float velocity) { return velocity * 9.549296f; }
    static constexpr float RPMToSI(float rpm) { return rpm * 0.10471976f; }

    /// The throttle, clamped to [0, 1]. It does not wake a sleeping vehicle.
    void setInput(float input);
    float getInput() const { return m_input; }

    void setDriveConstant0(float value) { setDriveConstant(0, value); }
    void setDriveConstant1(float value) { setDriveConstant(1, value); }
    void setDriveConstant2(float value) { setDriveConstant(2, value); }
    float getDriveConstant0() const { return m_driveConstants[0]; }
    float getDriveConstant1() const { return m_driveConstants[1]; }
    float getDriveConstant2() const { return m_driveConstants[2]; }

    void setBrakeConstant0(float value) { setBrakeConstant(0, value); }
    void setBrakeConstant1(float value) { setBrakeConstant(1, value); }
    void setBrakeConstant2(float value) { setBrakeConstant(2, value); }
    float getBrakeConstant0() const { return m_brakeConstants[0]; }
    float getBrakeConstant1() const { return m_brakeConstants[1]; }
    float getBrakeConstant2() const { return m_brakeConstants[2]; }

    /// The angular impulses of the last solve.
    float getDriveMagnitude() const { return m_driveRow.magnitude; }
    float getBrakeMagnitude() const { return m_brakeRow.magnitude; }

    /// Receives a `VMotorDrivenEvent` when the load turns the motor faster than it would turn by itself, and
    /// a `VMotorDrivingEvent` when that ends. A new motor counts as driven.
    void setMotorEventHandler(EventHandler* handler) { m_eventHandler = handler; }
    EventHandler* getMotorEventHandler() const { return m_eventHandler; }

    void serialize(SerializeOutputAdapter* out) override;
    void serialize(SerializeInputAdapter* in) override;
    void beforeSolve(float dt) override;
    void afterSolve(float dt) override;
    void onSolve(float dt) override;
    bool isSolved() const override {
        return m_driveRow.solved && m_brakeRow.solved && m_solvedAt.hold({getAngularVelocity()});
    }

protected:
    virtual float getDriveTorque() const;
    virtual float getBrakeTorque() const;

private:
    void setDriveConstant(unsigned power, float value);
    void setBrakeConstant(unsigned power, float value);
    void setDriving(bool driving);
    void publishSettings() const;

    float m_input = 0;
    std::array<float, 3> m_driveConstants = {1000, 0, 0};
    std::array<float, 3> m_brakeConstants = {0, 1, 0};
    VImpulseRow m_driveRow;
    VImpulseRow m_brakeRow;
    VSolvedVelocities<1> m_solvedAt;
    /// What the motor would reach in this step without load or friction.
    float m_predictedVelocity = 0;
    bool m_driving = false;
    EventHandler* m_eventHandler = nullptr;
};

} // namespace vek
