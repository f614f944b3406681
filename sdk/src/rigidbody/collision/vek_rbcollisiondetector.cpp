/*
 * Ties a contact row to the detector's pair by giving it both bodies and both elements.
 */
#include "rigidbody/vek_rbcollisiondetector.h"

namespace vek {

void RBCollisionDetector::attachToPair(RBContactConstraint& contact) const {
    contact.setBody1(getRigidBody1());
    contact.setBody2(getRigidBody2());
    contact.setElement1(getRBElement1());
    contact.setElement2(getRBElement2());
}

} // namespace vek
