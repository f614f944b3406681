/*
 * Keeps the contacts of one element pair in a doubly linked list that lasts from step to step. At
 * the start of a step, onInteract releases the contacts that are no longer current and then
 * advances m_step. Reports made after that go through insertContactConstraint, which finds a
 * contact in the list or appends a new one. collectConstraints hands out the current contacts, and
 * clear empties the list.
 */
#include "rigidbody/vek_rbmultiplecontactcollisiondetector.h"

#include "rigidbody/collision/vek_contactrows.h"
#include "vek_prefetch.h"

namespace vek {

RBMultipleContactCollisionDetector::RBMultipleContactCollisionDetector() {
    announce();
}

RBMultipleContactCollisionDetector&
RBMultipleContactCollisionDetector::operator=(const RBMultipleContactCollisionDetector& other) {
    if (this != &other) {
        clear();
        m_hasContact = false;
        RBCollisionDetector::operator=(other);
    }
    return *this;
}

void RBMultipleContactCollisionDetector::onInsert() {
    m_step = 0;
    m_hasContact = false;
}

void RBMultipleContactCollisionDetector::onRemove() {
    clear();
}

void RBMultipleContactCollisionDetector::onDeactivate() {
    if (flushesOnDeactivation())
        clear();
}

void RBMultipleContactCollisionDetector::onInteract(float) {
    for (RBContactConstraint* next = m_first; RBContactConstraint* contact = next;) {
        // The step goes on to read and write the rest of the row, which need not wait for this part.
        prefetch<sizeof(RBContactConstraint)>(contact);
        // Read before release() unlinks the contact and recycles it, after which its link can no
        // longer be relied on.
        next = contact->getNext();
        contact->publishEnabled(false);
        // Has to come before m_step advances, since a contact carries the stamp of the step that
        // last reported it.
        if (!isCurrent(*contact))
            release(contact);
    }
    m_step = static_cast<int>(static_cast<unsigned>(m_step) + 1); // It may wrap.
    m_hasContact = false;
}

void RBMultipleContactCollisionDetector::collectConstraints(Array<RBConstraint*>* contacts) {
    for (RBContactConstraint* contact = m_first; contact; contact = contact->getNext()) {
        if (isCurrent(*contact))
            contacts->append(contact);
    }
}

inline RBContactConstraint* RBMultipleContactCollisionDetector::findMatch(const Point& point,
                                                                          const Direction& normal,
                                                                          int featureId) const {
    constexpr float similarNormalCosine = 0.95f;
    const float samePlaceSquared = square(getCollisionEpsilon());
    for (RBContactConstraint* contact = m_first; contact; contact = contact->getNext()) {
        // A match by feature counts even if the contact has not been reported in this step, which
        // is how a contact lives on from the step before. A match by place needs a current
        // contact.
        if (contact->getDetectorHashCode() == featureId)
            return contact;
        // The normals may differ by up to about 18 degrees, whose cosine is 0.95.
        if (isCurrent(*contact) && contact->getPoint().getSquaredDistanceTo(point) < samePlaceSquared &&
            normal.dot(contact->getAxis1()) > similarNormalCosine)
            return contact;
    }
    return nullptr;
}

RBContactConstraint* RBMultipleContactCollisionDetector::insertContactConstraint(
    const Point& point, const Direction& normal, float error, int featureId, std::intptr_t geometryData1,
    std::intptr_t geometryData2) {
    RBContactConstraint* contact = featureId == noFeature ? nullptr : findMatch(point, normal, featureId);
    // Comes before createContact, while null still means that the contact is new. One found again
    // counts only if its magnitude is above zero.
    m_hasContact |= !contact || contact->getMagnitude() > 0;
    if (!contact)
        contact = createContact(featureId);
    else if (contact->getDetectorHashCode() != featureId)
        return contact; // Another feature has reported this place already.

    contact->setDetectorCounter(m_step);
    handOver(*contact, point, normal, error, geometryData1, geometryData2);
    return contact;
}

RBContactConstraint* RBMultipleContactCollisionDetector::createContact(int featureId) {
    RBContactConstraint* contact = nullptr;
    if (m_first) {
        // The materials have been mixed once already.
        contact = getModule()->createContactConstraint();
        attachToPair(*contact);
        contact->setStaticFriction(m_first->getStaticFriction());
        contact->setDynamicFriction(m_first->getDynamicFriction());
        contact->setRestitution(m_first->getRestitution());
        contact->reset();
    } else {
        contact = getModule()->createContactConstraint(getRBElement1(), getRBElement2());
    }
    contact->setExtraGeometryData1(0);
    contact->setExtraGeometryData2(0);
    contact->setDetectorHashCode(featureId);
    // The order matters: the first call reads the old m_last, which the second replaces with the
    // new contact. In an empty list, the null m_last makes the contact m_first as well.
    link(m_last, contact);
    link(contact, nullptr);
    RemoteDebug::addChild(this, contact, RemoteDebug::detailMask);
    return contact;
}

void RBMultipleContactCollisionDetector::clear() {
    while (m_first) {
        // The loop ends because release() moves m_first on to the next contact.
        withdrawContact(m_first);
        release(m_first);
    }
}

void RBMultipleContactCollisionDetector::release(RBContactConstraint* contact) {
    // For the only contact in the list both neighbours are null, so m_first and m_last become null
    // too.
    link(contact->getPrevious(), contact->getNext());
    RemoteDebug::removeChild(this, contact, RemoteDebug::detailMask);
    recycleContact(contact);
}

/// Makes two contacts neighbours. Null stands for an end of the list.
void RBMultipleContactCollisionDetector::link(RBContactConstraint* previous, RBContactConstraint* next) {
    if (previous)
        previous->setNext(next);
    else
        m_first = next;
    if (next)
        next->setPrevious(previous);
    else
        m_last = previous;
}

} // namespace vek
