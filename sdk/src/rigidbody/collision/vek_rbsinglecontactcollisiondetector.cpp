/*
 * Serves a pair with a single contact held as a member, which is set up on insertion and handed
 * out only while m_hasContact is set.
 */
#include "rigidbody/vek_rbsinglecontactcollisiondetector.h"

#include "rigidbody/collision/vek_contactrows.h"

namespace vek {

RBSingleContactCollisionDetector::RBSingleContactCollisionDetector() {
    announce();
    RemoteDebug::addChild(this, &m_contact, RemoteDebug::detailMask);
}

void RBSingleContactCollisionDetector::onInsert() {
    attachToPair(m_contact);
    if (const RigidBodyModule* module = getModule())
        mixMaterials(m_contact, *module, getRBElement1()->getMaterial(), getRBElement2()->getMaterial());
    m_contact.reset();
    m_hasContact = false;
}

void RBSingleContactCollisionDetector::onRemove() {
    // The flag is tested before it is cleared below, so that only a contact in use is withdrawn.
    if (m_hasContact)
        withdrawContact(&m_contact);
    m_contact.reset();
    m_hasContact = false;
}

void RBSingleContactCollisionDetector::collectConstraints(Array<RBConstraint*>* contacts) {
    if (m_hasContact)
        contacts->append(&m_contact);
}

} // namespace vek
