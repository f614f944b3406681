/*
 * Keeps the placement, motion, mass and rest of a body, and changes them on request and in each
 * step. Changes of motion run through four setters that store the value, wake the body if asked
 * and republish it. In a step, `onUpdate` winds the deactivation timer, damps the velocities and
 * adds gravity to the acceleration, which the module's solve then uses up. Once the timer has run
 * out `canDeactivate` lets the body sleep, and `onDeactivate` stops it. Shared settings come from
 * `m_module`, which may be null.
 */
#include "rigidbody/vek_rigidbody.h"

#include "debug/vek_settingcheck.h"
#include "rigidbody/vek_rbmotionevent.h"
#include "rigidbody/vek_rigidbodymodule.h"
#include "serialize/vek_serializeinputadapter.h"
#include "serialize/vek_serializeoutputadapter.h"
#include "vek_engine.h"
#include "vek_remotedebug.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace vek {

namespace {

/// Up to this fraction of its threshold, a body rests even while its energy rises.
constexpr float negligibleEnergy = 0.05f;

/// Keeps the damping of a body whose timer has run out from stopping it dead.
constexpr float minimumLiveliness = 0.01f;

/// What is left of the timer of a body that has rested for a single step as long as the timer.
constexpr float minimumTimer = 1e-6f;

} // namespace

// The inputs are compared bit for bit, so that the memo gives what `pow` would, also for signed zeros.
float RigidBodyModule::PowerMemo::raise(float base, float exponent) {
    if (std::bit_cast<std::uint32_t>(base) != std::bit_cast<std::uint32_t>(m_base) ||
        std::bit_cast<std::uint32_t>(exponent) != std::bit_cast<std::uint32_t>(m_exponent)) {
        m_base = base;
        m_exponent = exponent;
        // One remembered pair is enough for a run of bodies that are fully awake, since they share
        // both the damping and the step.
        m_power = std::pow(base, exponent);
    }
    return m_power;
}

RigidBody::RigidBody() : RigidBody(Frame()) {}

// Without a mass the body is not dynamic: impulses and forces leave it alone, though a velocity
// can still be set.
RigidBody::RigidBody(const Frame& frame) : RigidBody(frame, 0, InertiaTensor(), false) {}

RigidBody::RigidBody(const Frame& frame, float mass) : RigidBody(frame, mass, InertiaTensor()) {}

RigidBody::RigidBody(const Frame& frame, float mass, const InertiaTensor& inertiaTensor)
    : RigidBody(frame, mass, inertiaTensor, true) {}

RigidBody::RigidBody(const Frame& frame, float mass, const InertiaTensor& inertiaTensor, bool dynamic)
    : m_frame(frame), m_dynamic(dynamic), m_inertiaTensor(inertiaTensor) {
    if (acceptsSetting(mass, SettingRange::NotNegative, "RigidBody"))
        m_mass = mass;
    // A body that is not dynamic starts out inactive, and `canActivate` refuses to wake it.
    if (!dynamic)
        setActive(false);
    RemoteDebug::createObject(this, DebugObjectType::Generic, className());
    publish(true);
}

void RigidBody::publish(bool first) const {
    VEK_WRITE_PARAMETER(this, first, "Frame", m_frame);
    VEK_WRITE_PARAMETER(this, first, "Mass", m_mass);
    VEK_WRITE_PARAMETER(this, first, "Velocity", m_velocity);
    VEK_WRITE_PARAMETER(this, first, "Angular velocity", m_angularVelocity);
    VEK_WRITE_PARAMETER(this, first, "Acceleration", m_acceleration);
    VEK_WRITE_PARAMETER(this, first, "Angular acceleration", m_angularAcceleration);
    VEK_WRITE_PARAMETER(this, first, "Deactivation timer", m_deactivationTimer);
    VEK_WRITE_PARAMETER(this, first, "Deactivation threshold", m_deactivationThreshold);
    VEK_WRITE_PARAMETER(this, first, "Dynamic", m_dynamic);
    VEK_WRITE_PARAMETER(this, first, "Inertia tensor", m_inertiaTensor.getMatrix());
}

// Placement

void RigidBody::setFrameInternal(const Frame& frame) {
    m_frame = frame;
    VEK_REPUBLISH(this, "Frame", m_frame);
    invalidateBounds();
}

void RigidBody::setFrame(const Frame& frame) {
    setFrameInternal(frame);
    // `setBase`, `setOrigin` and both forms of `rotate` end up here, so each of these moves comes
    // with a change of version. `setFrameInternal` alone makes none.
    changeVersion();
}

void RigidBody::setBase(const Matrix& base) {
    setFrame(Frame(base, getOrigin()));
}

void RigidBody::setOrigin(const Point& origin) {
    setFrame(Frame(getBase(), origin));
}

void RigidBody::rotate(const Vector& rotation) {
    setBase(getBase().rotate(rotation));
}

void RigidBody::rotate(const Vector& rotation, const Point& pivot) {
    // The rotation is done on a copy, so that the new frame goes through `setFrame` with all that
    // follows from it.
    Frame frame = m_frame;
    frame.rotate(rotation, pivot);
    setFrame(frame);
}

// Gives the body the velocities that would carry it to `target` in `dt` seconds, without moving
// it. A target 0.5 away and a `dt` of 0.02 make a speed of 25. A negative `dt` stands for the
// engine's time step.
void RigidBody::setTargetFrame(const Frame& target, float dt, bool activate) {
    if (dt < 0 && isInsertedIntoEngine())
        dt = getEngine()->getTimeStep();
    // Put this way round, the test also turns away a NaN, along with zero and a negative `dt`
    // outside an engine. The old velocities then stay.
    if (!(dt > 0))
        return;

    const float rate = 1 / dt;
    setVelocity((target.getOrigin() - getOrigin()) * rate, activate);
    setAngularVelocity(getBase().getRotationVectorTo(target.getBase()) * rate, activate);
}

void RigidBody::setFrameWithDynamics(const Frame& target, float dt, bool activate) {
    // The velocities come from the distance still to go, so they must be set before the move;
    // after it they would be zero. The move takes place even if `dt` was refused.
    setTargetFrame(target, dt, activate);
    setFrame(target);
}

// Motion

inline void RigidBody::wakeIf(bool activate) {
    if (activate && !isActive())
        requestActivation();
}

void RigidBody::setVelocity(const Vector& velocity, bool activate) {
    m_velocity = velocity;
    if (m_dynamic)
        invalidateBounds(); // The elements' boxes stretch with the motion.
    wakeIf(activate);
    VEK_REPUBLISH(this, "Velocity", m_velocity);
}

void RigidBody::setAngularVelocity(const Vector& velocity, bool activate) {
    m_angularVelocity = velocity;
    if (m_dynamic)
        invalidateBounds();
    wakeIf(activate);
    VEK_REPUBLISH(this, "Angular velocity", m_angularVelocity);
}

void RigidBody::setAcceleration(const Vector& acceleration, bool activate) {
    m_acceleration = acceleration;
    wakeIf(activate);
    VEK_REPUBLISH(this, "Acceleration", m_acceleration);
}

void RigidBody::setAngularAcceleration(const Vector& acceleration, bool activate) {
    m_angularAcceleration = acceleration;
    wakeIf(activate);
    VEK_REPUBLISH(this, "Angular acceleration", m_angularAcceleration);
}

void RigidBody::addVelocity(const Vector& change, bool activate) {
    setVelocity(m_velocity + change, activate);
}

void RigidBody::addAngularVelocity(const Vector& change, bool activate) {
    setAngularVelocity(m_angularVelocity + change, activate);
}

void RigidBody::addAcceleration(const Vector& change, bool activate) {
    setAcceleration(m_acceleration + change, activate);
}

void RigidBody::addAngularAcceleration(const Vector& change, bool activate) {
    setAngularAcceleration(m_angularAcceleration + change, activate);
}

// A body that is not dynamic is neither changed nor woken. The same goes for angular momentum,
// forces and torques.
void RigidBody::addLinearMomentum(const Vector& momentum, bool activate) {
    if (m_dynamic)
        addVelocity(momentum * getInverseMass(), activate);
}

void RigidBody::addAngularMomentum(const Vector& momentum, bool activate) {
    // The tensor is kept in the body's own axes, while the momentum is given in those of the
    // parent; the frame leads from one to the other.
    if (m_dynamic)
        addAngularVelocity(m_inertiaTensor.transformInverted(momentum, m_frame), activate);
}

void RigidBody::applyImpulse(const Point& point, const Vector& impulse, bool activate) {
    // The moment is taken about the body's origin. An impulse of (0, 2, 0) at a point (3, 0, 0)
    // away from it has a moment of (0, 0, 6).
    const Vector moment = (point - getOrigin()).cross(impulse);
    addLinearMomentum(impulse, activate);
    addAngularMomentum(moment, activate);
}

// The force goes into the acceleration, which the solve uses up, so a lasting force has to be
// applied anew in every step.
void RigidBody::applyForce(const Vector& force, bool activate) {
    if (m_dynamic)
        addAcceleration(force * getInverseMass(), activate);
}

void RigidBody::applyTorque(const Vector& torque, bool activate) {
    if (m_dynamic)
        addAngularAcceleration(m_inertiaTensor.transformInverted(torque, m_frame), activate);
}

void RigidBody::applyForce(const Point& point, const Vector& force, bool activate) {
    const Vector torque = (point - getOrigin()).cross(force);
    applyForce(force, activate);
    applyTorque(torque, activate);
}

Vector RigidBody::getLocalPointVelocity(const Point& point) const {
    // As a vector the point is only rotated, not shifted by the origin. The cross product needs
    // the lever arm and not the position.
    return m_velocity + m_angularVelocity.cross(m_frame.transformToParent(Vector(point)));
}

inline float RigidBody::getRotationalEnergy() const {
    // In body axes the tensor needs no rotating.
    const Vector spin = m_frame.transformToLocal(m_angularVelocity);
    return 0.5f * spin.dot(m_inertiaTensor.transform(spin));
}

float RigidBody::getKineticEnergy() const {
    return 0.5f * m_mass * m_velocity.getLengthSquared() + getRotationalEnergy();
}

float RigidBody::getNormalizedKineticEnergy() const {
    // Energy per unit of mass lets one threshold serve light and heavy bodies alike: a speed of
    // 0.2 without spin gives 0.02 whatever the mass.
    return 0.5f * m_velocity.getLengthSquared() + getRotationalEnergy() * getInverseMass();
}

// Properties

void RigidBody::setMass(float mass) {
    // A refused mass leaves the old one in force.
    if (!acceptsSetting(mass, SettingRange::NotNegative, "RigidBody::setMass"))
        return;
    m_mass = mass;
    VEK_REPUBLISH(this, "Mass", mass);
}

void RigidBody::setInertiaTensor(const InertiaTensor& tensor) {
    m_inertiaTensor = tensor;
    VEK_REPUBLISH(this, "Inertia tensor", tensor.getMatrix());
}

void RigidBody::setDynamic(bool dynamic) {
    m_dynamic = dynamic;
    VEK_REPUBLISH(this, "Dynamic", dynamic);
}

// A negative threshold leaves the choice to the module, whose own threshold `updateRest` then
// uses.
void RigidBody::setDeactivationThreshold(float threshold) {
    m_deactivationThreshold = threshold;
    VEK_REPUBLISH(this, "Deactivation threshold", threshold);
}

// The step

void RigidBody::onUpdate(float dt) {
    if (!m_dynamic)
        return;

    invalidateBounds();
    queueMotionEvents();
    // Rounding pulls the axes slowly out of square and length, so they are put right in every
    // step.
    m_frame.orthonormalize();

    // Without a module no solve would consume the acceleration.
    if (m_module) {
        // This must come before the damping, which depends on the result and would lower the
        // energy being judged.
        const float liveliness = updateRest();
        // The fraction of a velocity that is left after `dt` seconds.
        const auto dampingFactor = [&](RigidBodyModule::PowerMemo& power, float damping) {
            // The damping is meant per second, and the power brings it to the length of the step.
            // With a damping of 0.1 and a step of 0.02, a lively body keeps 0.9 to the power 0.02,
            // about 0.998. At a liveliness of 0.5 the base falls to 0.225 and about 0.971 is left,
            // so a body coming to rest slows down faster. The lower bound keeps a damping above 1
            // from making the base negative.
            return power.raise(std::max(1 - damping, 0.0f) * square(liveliness), dt);
        };
        // Linear and angular damping have a memo each, so that they do not push out each other's
        // power when they differ.
        m_velocity *= dampingFactor(m_module->m_linearDampingPower, m_module->getLinearDamping());
        m_angularVelocity *= dampingFactor(m_module->m_angularDampingPower, m_module->getAngularDamping());
        m_acceleration += getEngine()->getGravity();
    }
    wakeIf(true);

    VEK_REPUBLISH(this, "Acceleration", m_acceleration);
    VEK_REPUBLISH(this, "Velocity", m_velocity);
    VEK_REPUBLISH(this, "Angular velocity", m_angularVelocity);
    VEK_REPUBLISH(this, "Frame", m_frame);
    VEK_REPUBLISH(this, "Deactivation timer", m_deactivationTimer);
}

void RigidBody::queueMotionEvents() {
    // The body's own handler comes first and the module's second. Each gets an event of its own,
    // which is queued and not handled here.
    for (EventHandler* handler :
         {m_motionEventHandler, m_module ? m_module->getMotionEventHandler() : nullptr})
        if (handler)
            getEngine()->queueEvent(VEK_NEW RBMotionEvent(this), handler);
}

float RigidBody::updateRest() {
    const float energy = getNormalizedKineticEnergy();
    const float threshold =
        m_deactivationThreshold < 0 ? m_module->getDeactivationThreshold() : m_deactivationThreshold;
    // A body at the top of its flight is slow without being at rest, and its rising energy gives
    // it away. With a threshold of 1, an energy of 0.5 after one of 0.4 counts as gathering speed.
    // One of 0.04 does not, however it changes, as it lies below 0.05.
    const bool gatheringSpeed = energy > negligibleEnergy * threshold && energy > m_previousEnergy;
    m_previousEnergy = energy;

    const float step = getEngine()->getTimeStep();
    const float fullTime = m_module->getDeactivationTimer();
    if (energy < threshold && !gatheringSpeed) {
        // A body first seen at rest may not yet have felt any acceleration, as one inserted in mid-air has
        // not: it sleeps at the earliest after a second look, however long the step.
        const float least = m_deactivationTimer >= fullTime ? std::min(fullTime, minimumTimer) : 0;
        // With a full timer of 0.3 and a step of 0.5, the first look leaves 0.000001 and the
        // second leaves 0, at which `canDeactivate` agrees.
        m_deactivationTimer = std::max(m_deactivationTimer - step, least);
        // The share of the timer that is left, with no division when the full time is zero.
        return std::max(fullTime > 0 ? m_deactivationTimer / fullTime : 0, minimumLiveliness);
    }
    // Motion winds the timer back up a step at a time, so a short jolt does not undo a long rest.
    m_deactivationTimer = std::min(m_deactivationTimer + step, fullTime);
    return 1;
}

bool RigidBody::canActivate() const {
    return m_dynamic && BoundedEntity::canActivate();
}

bool RigidBody::canDeactivate() const {
    return m_dynamic && m_deactivationTimer <= 0 && BoundedEntity::canDeactivate();
}

void RigidBody::onActivate() {
    // A body that fell asleep by its timer has nothing left on it, and could go back to sleep at
    // once without a fresh one.
    restartDeactivationTimer();
}

void RigidBody::restartDeactivationTimer() {
    if (!m_module)
        return;
    m_deactivationTimer = m_module->getDeactivationTimer();
    VEK_REPUBLISH(this, "Deactivation timer", m_deactivationTimer);
}

void RigidBody::onDeactivate() {
    // A body put to sleep with time left on its timer keeps its motion for when it wakes. One that
    // came to rest is stopped, so that it does not drift on later. The setters must not wake it
    // here, hence the `false`.
    if (m_deactivationTimer <= 0) {
        setVelocity(Vector(), false);
        setAcceleration(Vector(), false);
        setAngularVelocity(Vector(), false);
        setAngularAcceleration(Vector(), false);
    }
    invalidateBounds();
}

void RigidBody::onInsert() {
    // A module that enters the engine after the body sets this pointer itself, in
    // `RigidBodyModule::adopt`.
    m_module = getEngine()->findModule<RigidBodyModule>();
}

void RigidBody::onRemove() {
    // Queued events point at the body and must not outlive its stay in the engine.
    dropQueuedMotionEvents(getEngine());
}

void RigidBody::dropQueuedMotionEvents(Engine* engine) const {
    engine->purgeEvents([this](Event* event) {
        // Events of other kinds fail the cast and stay in the queue.
        const auto* motion = itemCast<RBMotionEvent>(event);
        return motion && motion->getSource() == this;
    });
}

// Snapshots

void RigidBody::serialize(SerializeOutputAdapter* out) {
    // The order of the values is the format: the reading function below must take them in the same
    // order.
    BoundedEntity::serialize(out);
    out->writeFrame(m_frame);
    out->writeReal(m_mass);
    out->writeMatrix(m_inertiaTensor.getMatrix());
    out->writeBool(m_dynamic);
    out->writeVector(m_velocity);
    out->writeVector(m_angularVelocity);
    out->writeVector(m_acceleration);
    out->writeVector(m_angularAcceleration);
    out->writeReal(m_deactivationTimer);
    out->writeReal(m_deactivationThreshold);

    // The flag tells the reader whether two handlers follow.
    out->writeBool(out->keepsEventHandlers());
    if (out->keepsEventHandlers()) {
        out->writeEventHandler(m_contactEventHandler);
        out->writeEventHandler(m_motionEventHandler);
    }
}

void RigidBody::serialize(SerializeInputAdapter* in) {
    BoundedEntity::serialize(in);
    m_frame = in->readFrame();
    m_mass = in->readReal();
    m_inertiaTensor = InertiaTensor(in->readMatrix());
    m_dynamic = in->readBool();
    m_velocity = in->readVector();
    m_angularVelocity = in->readVector();
    m_acceleration = in->readVector();
    m_angularAcceleration = in->readVector();
    m_deactivationTimer = in->readReal();
    m_deactivationThreshold = in->readReal();

    const bool hasHandlers = in->readBool();
    // A snapshot without handlers clears those that the body had.
    m_contactEventHandler = hasHandlers ? in->readEventHandler() : nullptr;
    m_motionEventHandler = hasHandlers ? in->readEventHandler() : nullptr;
    publish(false);
}

} // namespace vek
