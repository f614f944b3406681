/*
 * Holds a bone's body at a set height above whatever a ray along the down vector meets. Each
 * update measures the distance and, if it is too short, sets up a damping row and a spring row
 * between the body and the ground it hit. The rows are members of this action, registered with the
 * module by address, so onRemove has to withdraw them.
 */
#include "character/vek_characterheightlock.h"

#include "character/vek_boneactions.h"
#include "rigidbody/vek_rigidbodymodule.h"

namespace vek {
namespace {

/// The part of the missing height that the spring tries to make up in one step.
constexpr float liftRate = 0.1f;

} // namespace

CharacterHeightLock::CharacterHeightLock(Bone* bone, const Direction& downVector, float height, float k,
                                         float d)
    : Action(characterOf(bone)), m_bone(bone), m_height(height), m_k(k), m_d(d), m_downVector(downVector) {
    RemoteDebug::createObject(this, DebugObjectType::Generic, className());
    VEK_PUBLISH(this, "Height", m_height);
    VEK_PUBLISH(this, "Springiness", m_k);
    VEK_PUBLISH(this, "Damping", m_d);
    VEK_PUBLISH(this, "Down vector", m_downVector);
    VEK_PUBLISH(this, "Distance to ground", 0.0f);
}

void CharacterHeightLock::setHeight(float height) {
    m_height = height;
    VEK_PUBLISH(this, "Height", m_height);
}

void CharacterHeightLock::setK(float k) {
    m_k = k;
    VEK_REPUBLISH(this, "Springiness", m_k);
}

void CharacterHeightLock::setD(float d) {
    m_d = d;
    VEK_REPUBLISH(this, "Damping", m_d);
}

void CharacterHeightLock::setDownVector(const Direction& down) {
    m_downVector = down;
    VEK_REPUBLISH(this, "Down vector", m_downVector);
}

// Returns -1 if the bone has no module or the ray meets nothing.
float CharacterHeightLock::getDistanceToGround(RigidBody** hitBody) const {
    const RigidBodyModule* module = moduleOf(m_bone);
    if (!module)
        return -1;
    const Point& origin = bodyOf(m_bone)->getOrigin();
    Point hit;
    if (!module->raycast(origin, m_downVector, hitBody, &hit, nullptr, nullptr, nullptr, nullptr,
                         &m_ignoredBodies))
        return -1;
    return origin.getDistanceTo(hit);
}

// The ray starts at the bone's own body, so the character's bodies must be ignored or it could
// stand on itself. The list is taken once, and bodies gained after insertion aren't in it.
void CharacterHeightLock::onInsert() {
    m_ignoredBodies.clear();
    for (const Bone* bone : static_cast<Character*>(getEntity())->getBones())
        if (RigidBody* body = bone->getRigidBody())
            m_ignoredBodies.append(body);
}

void CharacterHeightLock::onRemove() {
    if (RigidBodyModule* module = moduleOf(m_bone)) {
        module->removeConstraint(&m_dampingRow);
        module->removeConstraint(&m_springRow);
    }
}

void CharacterHeightLock::onUpdate(float dt) {
    RigidBody* body = bodyOf(m_bone);
    if (!body || !body->isActive())
        return;
    RigidBody* ground = nullptr;
    const float distance = getDistanceToGround(&ground);
    // The test for a positive distance also rejects the -1 of a failed measurement, in which case
    // the ground was not found and can't be used.
    if (distance > 0 && distance < m_height)
        support(body, ground, m_height - distance, dt);
    VEK_REPUBLISH(this, "Distance to ground", distance);
}

// Each row asks for a speed, and gets no more impulse than a real damper or spring delivers in one step.
void CharacterHeightLock::support(RigidBody* body, RigidBody* ground, float sag, float dt) {
    const Point& point = body->getOrigin();
    const auto push = [&](RBPointConstraint& row, float maximumImpulse) {
        row.setBody1(body);
        row.setBody2(ground);
        row.setPoint(point);
        row.setAxis(m_downVector);
        row.setMinimumMagnitude(0);
        row.setMaximumMagnitude(maximumImpulse);
        body->getRigidBodyModule()->insertConstraint(&row);
    };

    if (m_d > 0) {
        const Vector velocity = body->getGlobalPointVelocity(point) - ground->getGlobalPointVelocity(point);
        // The limit is relative speed along the down vector times damping times the step. It is
        // made positive because the row's range starts at 0.
        push(m_dampingRow, std::abs(m_downVector.dot(velocity) * m_d * dt));
    }
    // A step of 0 must be kept out, since the target divides by it. With a height of 1.2, a
    // distance of 1, a step of 1/60 and a stiffness of 600, the sag is 0.2, the target speed 0.2 *
    // 60 * 0.1 = 1.2 and the impulse limit 0.2 / 60 * 600 = 2.
    if (m_k > 0 && dt > 0) {
        m_springRow.setTarget(sag / dt * liftRate);
        push(m_springRow, sag * dt * m_k);
    }
}

} // namespace vek
