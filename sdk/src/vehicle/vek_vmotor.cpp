/*
 * Models a motor as an axle with two impulse rows, one that drives and one that brakes, both with
 * torques quadratic in the angular velocity. `beforeSolve` predicts the velocity that full drive
 * would reach and reapplies the impulses of the previous step, and each round then moves the axle
 * towards that prediction and brakes it towards rest. Once the solve is over, the velocity is
 * compared with the prediction to tell whether the motor drives or is driven, and a change of that
 * state queues an event.
 */
#include "vehicle/vek_vmotor.h"

#include "serialize/vek_serializeinputadapter.h"
#include "serialize/vek_serializeoutputadapter.h"
#include "vehicle/vek_vehicle.h"
#include "vehicle/vek_vmotordrivenevent.h"
#include "vehicle/vek_vmotordrivingevent.h"
#include "vek_engine.h"

#include <algorithm>
#include <cmath>

namespace vek {
namespace {

constexpr const char* driveLabels[] = {"Drive const 0", "Drive const 1", "Drive const 2"};
constexpr const char* brakeLabels[] = {"Brake const 0", "Brake const 1", "Brake const 2"};

// Evaluates c0 + c1·x + c2·x² in nested form. With constants 100, 2 and -0.01 and x = 100 the
// inner bracket is 2 - 1 = 1, and the result 100 + 100 · 1 = 200.
float evaluateQuadratic(const std::array<float, 3>& constants, float x) {
    return constants[0] + x * (constants[1] + x * constants[2]);
}

} // namespace

VMotor::VMotor(float momentOfInertia) : VAxle(momentOfInertia) {
    RemoteDebug::createObject(this, DebugObjectType::Generic, "VMotor");
    publishSettings();
    VEK_PUBLISH(this, "Brake magnitude", m_brakeRow.magnitude);
    VEK_PUBLISH(this, "Drive magnitude", m_driveRow.magnitude);
}

void VMotor::publishSettings() const {
    VEK_PUBLISH(this, "Input", m_input);
    for (unsigned power = 0; power < m_driveConstants.size(); ++power)
        VEK_PUBLISH(this, driveLabels[power], m_driveConstants[power]);
    for (unsigned power = 0; power < m_brakeConstants.size(); ++power)
        VEK_PUBLISH(this, brakeLabels[power], m_brakeConstants[power]);
}

void VMotor::setInput(float input) {
    m_input = std::clamp(input, 0.0f, 1.0f);
    VEK_REPUBLISH(this, "Input", m_input);
}

// `power` is the exponent that the constant belongs to and must be 0, 1 or 2, as it indexes both
// the constants and the labels unchecked.
void VMotor::setDriveConstant(unsigned power, float value) {
    m_driveConstants[power] = value;
    VEK_REPUBLISH(this, driveLabels[power], value);
}

void VMotor::setBrakeConstant(unsigned power, float value) {
    m_brakeConstants[power] = value;
    VEK_REPUBLISH(this, brakeLabels[power], value);
}

float VMotor::getDriveTorque() const {
    // An axle that turns backwards counts as standing still here, so it gets the constant term
    // alone, times the input.
    return m_input * evaluateQuadratic(m_driveConstants, std::max(0.0f, getAngularVelocity()));
}

float VMotor::getBrakeTorque() const {
    return evaluateQuadratic(m_brakeConstants, std::abs(getAngularVelocity()));
}

void VMotor::beforeSolve(float dt) {
    const float inverseInertia = 1 / getMomentOfInertia();
    m_driveRow.denominator = m_brakeRow.denominator = inverseInertia;
    m_driveRow.solved = m_brakeRow.solved = false;
    m_driveRow.maximum = std::max(0.0f, getDriveTorque() * dt);
    // The prediction must come before the warm start below, or it would count last step's impulses
    // too. A torque of 100 over 0.02 gives an impulse of 2, which at an inertia of 0.5 adds 4 to
    // the velocity.
    m_predictedVelocity = getAngularVelocity() + m_driveRow.maximum * inverseInertia;
    addAngularVelocity((m_brakeRow.magnitude + m_driveRow.magnitude) / getMomentOfInertia());
}

void VMotor::onSolve(float dt) {
    const float tolerance = getVehicle()->getAngularTolerance();
    const auto spin = [this](float impulse) { addAngularVelocity(impulse / getMomentOfInertia()); };

    m_driveRow.solve(m_predictedVelocity - getAngularVelocity(), tolerance, spin);
    // The braking torque depends on the velocity, which other rows change between rounds, so this
    // limit is renewed in each one. The drive limit stays fixed for the step.
    m_brakeRow.setLimit(std::abs(getBrakeTorque() * dt));
    m_brakeRow.solve(-getAngularVelocity(), tolerance, spin);
    m_solvedAt.remember({getAngularVelocity()});

    VEK_REPUBLISH(this, "Drive magnitude", m_driveRow.magnitude);
    VEK_REPUBLISH(this, "Brake magnitude", m_brakeRow.magnitude);
}

void VMotor::afterSolve(float dt) {
    VAxle::afterSolve(dt);
    // More speed than full drive could give means that something else turns the axle. With a
    // prediction of 104, ending at 106 is driven and ending at 103 is driving.
    if (getAngularVelocity() > m_predictedVelocity)
        setDriving(false);
    else if (getAngularVelocity() <= m_predictedVelocity)
        setDriving(true);
}

void VMotor::setDriving(bool driving) {
    if (driving == m_driving)
        return;
    // The state is stored before the handler is looked up, so a change without a handler or an
    // engine is not announced later.
    m_driving = driving;

    Engine* engine = isInsertedIntoVehicle() ? getVehicle()->getEngine() : nullptr;
    if (!m_eventHandler || !engine)
        return;
    if (driving)
        engine->queueEvent(VEK_NEW VMotorDrivingEvent(this), m_eventHandler);
    else
        engine->queueEvent(VEK_NEW VMotorDrivenEvent(this), m_eventHandler);
}

void VMotor::serialize(SerializeOutputAdapter* out) {
    VAxle::serialize(out);
    out->writeReal(m_input);
    out->writeReals(m_driveConstants);
    out->writeReals(m_brakeConstants);
    // The flag tells the reader whether a handler follows; without one, reading clears the
    // handler.
    out->writeBool(out->keepsEventHandlers());
    if (out->keepsEventHandlers())
        out->writeEventHandler(m_eventHandler);
}

void VMotor::serialize(SerializeInputAdapter* in) {
    VAxle::serialize(in);
    m_input = in->readReal();
    in->readReals(m_driveConstants);
    in->readReals(m_brakeConstants);
    m_eventHandler = in->readBool() ? in->readEventHandler() : nullptr;
    publishSettings();
}

} // namespace vek
