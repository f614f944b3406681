/*
 * Keeps a bone's body upright in one of two ways. Soft mode ties the body to the world anchor with
 * two angular spring dampers, one that pulls towards the up vector and one that only damps. Hard
 * mode replaces the body's inertia tensor in every update and writes the angular velocity itself.
 * New modes take effect by removing and inserting the action again, and m_springEngine records
 * which kind of insertion has to be undone.
 */
#include "character/vek_characteruprightlock.h"

#include "character/vek_boneactions.h"
#include "rigidbody/vek_rbangularspringdamper.h"
#include "rigidbody/vek_rigidbodymodule.h"
#include "vek_engine.h"
#include "vek_itempin.h"

#include <utility>

namespace vek {

CharacterUprightLock::CharacterUprightLock(Bone* bone, const Direction& up, float k, float d, float rotD)
    : CharacterUprightLock(bone, Mode::Soft, up, k, d, rotD) {}

CharacterUprightLock::CharacterUprightLock(Bone* bone, const Direction& up)
    : CharacterUprightLock(bone, Mode::Hard, up, 0, 0, 0) {}

CharacterUprightLock::CharacterUprightLock(Bone* bone, Mode mode, const Direction& up, float k, float d,
                                           float rotD)
    : Action(characterOf(bone)), m_bone(bone), m_mode(mode), m_upVector(up), m_k(k), m_d(d), m_rotD(rotD) {
    RemoteDebug::createObject(this, DebugObjectType::Generic, className());
    VEK_PUBLISH(this, "Bone", m_bone);
    publishConstants(true);
    publishMode(true);
    publishTurn(true);
    VEK_PUBLISH(this, "Up vector", m_upVector);
}

CharacterUprightLock::~CharacterUprightLock() = default;

// Settings

void CharacterUprightLock::setSoftMode(const Direction& up, float k, float d, float rotD) {
    m_mode = Mode::Soft;
    m_upVector = up;
    m_k = k;
    m_d = d;
    m_rotD = rotD;
    // The springs are built from the fields above, so all of them must be set before the restart.
    restart();
    publishConstants(false);
    publishMode(false);
}

void CharacterUprightLock::setHardMode(const Direction& up) {
    m_mode = Mode::Hard;
    m_upVector = up;
    restart();
    publishMode(false);
    VEK_REPUBLISH(this, "Up vector", m_upVector);
}

void CharacterUprightLock::setTargetWorldVector(const Direction& up) {
    m_upVector = up;
    // Only the world side changes. The axis fixed in the body stays, so the body turns until its
    // old up meets the new one.
    if (m_upSpringDamper)
        m_upSpringDamper->setLocalAxis1(up); // Body 1 is the world anchor.
    VEK_REPUBLISH(this, "Up vector", m_upVector);
}

void CharacterUprightLock::setK(float k) {
    // A live spring takes the new value at once, without a restart. Otherwise the value is just
    // stored.
    m_k = k;
    if (m_upSpringDamper)
        m_upSpringDamper->setK(k);
    VEK_REPUBLISH(this, "Springiness", m_k);
}

void CharacterUprightLock::setD(float d) {
    m_d = d;
    if (m_upSpringDamper)
        m_upSpringDamper->setD(d);
    VEK_REPUBLISH(this, "Damping", m_d);
}

void CharacterUprightLock::setRotD(float rotD) {
    m_rotD = rotD;
    if (m_rotationDamper)
        m_rotationDamper->setD(rotD);
    VEK_REPUBLISH(this, "Angular damping", m_rotD);
}

void CharacterUprightLock::rotate(float angle) {
    requestTurn(angle, 0);
}

void CharacterUprightLock::applyAngularVelocity(float speed) {
    requestTurn(0, speed);
}

void CharacterUprightLock::requestTurn(float targetRotation, float angularVelocity) {
    // A request sets both values, so an angle cancels a pending speed and the other way round.
    m_targetRotation = targetRotation;
    m_angularVelocity = angularVelocity;
    publishTurn(false);
}

float CharacterUprightLock::getDeviation() const {
    const RigidBody* body = bodyOf(m_bone);
    // Zero also stands for "no spring", which is the case in hard mode.
    if (!body || !m_upSpringDamper)
        return 0;
    // Both vectors have unit length, so their dot product is the cosine of the tilt: 0.5 means 60
    // degrees, returned in radians. Rounding can push it just above 1, where a plain acos would
    // give NaN.
    return clampedAcos(m_upVector.dot(body->getBase().transform(m_upSpringDamper->getLocalAxis2())));
}

// In the engine

void CharacterUprightLock::onInsert() {
    const ItemPin pin(this);
    if (m_mode == Mode::Soft)
        insertSprings();
    else if (RigidBody* body = bodyOf(m_bone))
        body->setInertiaTensor(InertiaTensor());
}

void CharacterUprightLock::insertSprings() {
    // Without a module m_springEngine stays null, and onRemove then has no springs to take out.
    RigidBodyModule* module = moduleOf(m_bone);
    if (!module)
        return;
    m_springEngine = module->getEngine();
    const auto insert = [&](std::unique_ptr<RBAngularSpringDamper>& spring, const Vector& axis, float k,
                            float d) {
        // The same vector is used in the anchor's frame and in the body's. With up at (0, 1, 0),
        // the body's own y axis is drawn to the world's.
        spring.reset(
            VEK_NEW RBAngularSpringDamper(module->getWorldAnchor(), axis, bodyOf(m_bone), axis, k, d));
        spring->setManaged(true);
        m_springEngine->insert(spring.get());
    };
    insert(m_upSpringDamper, m_upVector, m_k, m_d);
    // Turning about the up vector does not move the first axis, so a second one at right angles to
    // it is needed to damp that turn. Its spring constant of 0 leaves the heading free.
    insert(m_rotationDamper, m_upVector.getPerpendicular(), 0, m_rotD);
}

void CharacterUprightLock::onRemove() {
    // On a change of mode m_mode already holds the new one, so the stored engine decides what to
    // undo.
    Engine* engine = std::exchange(m_springEngine, nullptr);
    if (!engine) {
        m_bone->invalidateCenterOfMass(); // That brings the inertia back.
        return;
    }
    for (auto* spring : {&m_upSpringDamper, &m_rotationDamper}) {
        // A spring must leave the engine before it is destroyed.
        engine->remove(spring->get());
        spring->reset();
    }
}

void CharacterUprightLock::restart() {
    const ItemPin pin(this);
    // Outside an engine the new settings simply wait for the next onInsert.
    if (const Engine* engine = getEngine(); engine && engine->contains(this)) {
        onRemove();
        onInsert();
    }
}

void CharacterUprightLock::onUpdate(float dt) {
    RigidBody* body = bodyOf(m_bone);
    // A dt of 0 must not reach the division below.
    if (m_mode == Mode::Soft || dt == 0 || !body)
        return;

    // The bone restores the inertia whenever it recomputes its mass properties.
    body->setInertiaTensor(InertiaTensor());

    const bool turning = m_targetRotation != 0 || m_angularVelocity != 0;
    if (turning || m_velocitySet) {
        // The exchange uses up the requested speed, so it has to be asked for again to keep the
        // body turning.
        const float speed =
            m_targetRotation != 0 ? m_targetRotation / dt : std::exchange(m_angularVelocity, 0.0f);
        body->setAngularVelocity(m_upVector * speed, false);
    }
    // After a requested speed has run out, the next update still enters the branch and writes a
    // speed of 0. From the one after that, the body's angular velocity is left alone.
    m_velocitySet = turning;
    VEK_REPUBLISH(this, "Angular velocity", m_angularVelocity);
}

// The debugger

void CharacterUprightLock::publishConstants(bool first) const {
    // `first` is true only when called from the constructor, which announces the values; later
    // calls update them.
    VEK_WRITE_PARAMETER(this, first, "Springiness", m_k);
    VEK_WRITE_PARAMETER(this, first, "Damping", m_d);
    VEK_WRITE_PARAMETER(this, first, "Angular damping", m_rotD);
}

void CharacterUprightLock::publishMode(bool first) const {
    VEK_WRITE_PARAMETER(this, first, "Simulation mode", String(m_mode == Mode::Soft ? "Soft" : "Hard"));
}

void CharacterUprightLock::publishTurn(bool first) const {
    VEK_WRITE_PARAMETER(this, first, "Angular velocity", m_angularVelocity);
    VEK_WRITE_PARAMETER(this, first, "Target rotation", m_targetRotation);
}

} // namespace vek
