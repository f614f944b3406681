/*
 * Adds a broken state to a joint. setBroken records the change at once and requests a
 * notification; onNotify then brings the interaction block into line and tells the event handler.
 * While broken, the joint reports no rows through collectConstraints.
 */
#include "rigidbody/vek_rbbreakablejoint.h"

#include "rigidbody/vek_rbbrokenjointevent.h"
#include "rigidbody/vek_rbconstraint.h"
#include "serialize/vek_serializeinputadapter.h"
#include "serialize/vek_serializeoutputadapter.h"
#include "vek_eventhandler.h"

namespace vek {

RBBreakableJoint::RBBreakableJoint() {
    announceBreakable();
}

RBBreakableJoint::RBBreakableJoint(RigidBody* body1, RigidBody* body2, bool blockInteractions)
    : RBJoint(body1, body2, blockInteractions) {
    announceBreakable();
}

void RBBreakableJoint::announceBreakable() {
    RemoteDebug::createObject(this, DebugObjectType::Joint, className());
    VEK_PUBLISH(this, "Broken", m_broken);
}

void RBBreakableJoint::setBroken(bool broken) {
    const bool rejoining = m_broken && !broken;
    // Must precede clearImpulses: that gathers rows through collectConstraints too, which yields
    // nothing while m_broken is set.
    m_broken = broken;
    if (rejoining)
        clearImpulses(); // The impulse that broke the joint would break it again.
    VEK_REPUBLISH(this, "Broken", m_broken);
    // setBroken also runs inside onInteract, so inserting or removing the block is left to
    // onNotify.
    requestNotification();
}

void RBBreakableJoint::collectConstraints(Array<RBConstraint*>* rows) {
    if (!m_broken)
        RBJoint::collectConstraints(rows);
}

// Acts on the state at the time of the notification. A joint broken and mended again before then
// raises no event.
void RBBreakableJoint::onNotify() {
    if (!m_broken) {
        raiseBlock();
        return;
    }
    // Comes before the event, so the handler finds the block already gone.
    liftBlock();
    if (m_jointEventHandler) {
        RBBrokenJointEvent event(this);
        m_jointEventHandler->handleEvent(&event);
    }
}

void RBBreakableJoint::serialize(SerializeOutputAdapter* out) {
    RBJoint::serialize(out);
    out->writeBool(m_broken);
    out->writeEventHandlerInEveryMode(m_jointEventHandler);
}

void RBBreakableJoint::serialize(SerializeInputAdapter* in) {
    RBJoint::serialize(in);
    expectBodies(in);
    m_broken = in->readBool();
    m_jointEventHandler = in->readEventHandler();
    VEK_REPUBLISH(this, "Broken", m_broken);
}

} // namespace vek
