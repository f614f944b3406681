/*
 * Base for detectors that keep their contacts from step to step in a contact manager. In each step
 * onInteract drops what a changed shape or a jump has made stale, lets the manager refresh the old
 * contacts, and bounds how far the pair can approach. The derived detector then reports points or
 * bare distances, and finish hands the rows over. The last distance and the movement since then
 * are kept together, and forgetDistance resets both.
 */
#include "rigidbody/vek_rbcachingdetector.h"

namespace vek {

// Shared by all these detectors, so it holds for one pair only between its onInteract and the next
// detector's.
float RBCachingDetector::s_maximumMovement = 0;

RBCachingDetector::RBCachingDetector() {
    announce(DebugObjectType::Generic);
    RemoteDebug::addChild(this, &m_contactManager);
}

RBCachingDetector::~RBCachingDetector() {
    RemoteDebug::removeChild(this, &m_contactManager);
}

void RBCachingDetector::onInsert() {
    forgetDistance();
    m_hasContact = false;
    m_contactManager.setVelocityScaling(1);
}

void RBCachingDetector::onRemove() {
    m_contactManager.clear();
}

void RBCachingDetector::onDeactivate() {
    if (flushesOnDeactivation()) {
        m_contactManager.clear();
        m_contactManager.flush();
    }
}

void RBCachingDetector::onInteract(float dt) {
    m_contactManager.prefetchContacts();
    m_hasContact = false;
    if (!getModule()) {
        m_contactManager.clear();
        return;
    }
    // Stale contacts must go before begin refreshes them, and a stale distance before
    // getMovementBound reads it.
    forgetChangedShapes();
    forgetDistanceAfterJump();
    m_contactManager.begin(dt);
    s_maximumMovement = getMovementBound(dt);
    m_accumulatedMovement += s_maximumMovement;
}

void RBCachingDetector::forgetChangedShapes() {
    // Both shapes are asked before the test, since a short-circuit would leave a change in the
    // second unnoticed until the next step.
    const bool changed1 = m_shape1.noticeChange(*getRBElement1());
    const bool changed2 = m_shape2.noticeChange(*getRBElement2());
    if (changed1 || changed2) {
        m_contactManager.clear();
        forgetDistance();
    }
}

void RBCachingDetector::forgetDistanceAfterJump() {
    if (m_placements.noticeJump(*getRBElement1(), *getRBElement2()))
        forgetDistance();
}

void RBCachingDetector::forgetDistance() {
    m_lastDistance = unmeasured;
    // With so large a movement, the next distance reported is accepted.
    m_accumulatedMovement = maxFloat;
}

float RBCachingDetector::getMovementBound(float dt) const {
    float bound = getCollisionEpsilon();
    const bool resting = m_lastDistance >= 0 && m_lastDistance <= bound;
    if (resting)
        return bound;
    // For a tolerance of 0.01, speeds of 2 and 1 without spin and a step of 0.02, the bound is
    // 0.01 + 0.04 + 0.02 = 0.07.
    for (const RBElement* element : {getRBElement1(), getRBElement2()}) {
        // The lever arm is taken from the world's origin, so the bound loosens far from it.
        const AABB& box = element->getBounds();
        const float leverArm = box.getOrigin().getMagnitude() + box.getExtent().getLength();
        const RigidBody* body = element->getRigidBody();
        bound += body->getVelocity().getLength() * dt;
        bound += body->getAngularVelocity().getLength() * leverArm * dt;
    }
    return bound;
}

void RBCachingDetector::reportClosestPoint(const Point& point1, const Point& point2,
                                           const Direction& normal) {
    const float distance = normal.dot(point2 - point1);
    reportDistance(distance);
    if (distance < s_maximumMovement) {
        m_contactManager.insertContact(point1, point2, normal, 0, 0, getRigidBody1(), getRigidBody2(),
                                       getRBElement1()->getMaterial(), getRBElement2()->getMaterial(), 0, 0);
    }
}

void RBCachingDetector::reportDistance(float distance) {
    // A greater distance replaces the last one only if the movement since can explain it: after
    // 0.5 with a movement of 0.1, 0.55 is taken and 0.7 is ignored.
    if (distance < m_lastDistance + m_accumulatedMovement) {
        m_lastDistance = distance;
        m_accumulatedMovement = s_maximumMovement;
    }
}

void RBCachingDetector::finish() {
    m_contactManager.finish();
    m_contactManager.handOver(getRBElement1(), getRBElement2());
    m_hasContact = m_contactManager.getContactCount() > 0;
}

void RBCachingDetector::collectConstraints(Array<RBConstraint*>* contacts) {
    m_contactManager.collectConstraints(contacts);
}

void RBCachingDetector::setVelocityTest(bool enabled) {
    // At zero, closing speed no longer widens the manager's test. onInsert sets the scaling back
    // to 1.
    m_contactManager.setVelocityScaling(enabled ? 1.f : 0.f);
}

} // namespace vek
