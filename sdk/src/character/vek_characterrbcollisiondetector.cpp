/*
 * Turns the touches that derived detectors find into contact constraints between a rigid body's
 * element and a character's element. The base onInteract has to run first in a step, since it
 * advances the counter and releases the contacts held so far; new ones then come in through
 * insertContactConstraint.
 */
#include "character/vek_characterrbcollisiondetector.h"

#include "character/vek_capsulecontacts.h"

namespace vek {

CharacterRBCollisionDetector::CharacterRBCollisionDetector() {
    RemoteDebug::createObject(this, DebugObjectType::Interaction, className());
}

void CharacterRBCollisionDetector::onInsert() {
    // Puts the character's element second, whichever way round the pair arrived.
    if (itemCast<CharacterElement>(getElement1()))
        swapElements();
    m_counter = 0;
}

void CharacterRBCollisionDetector::onInteract(float) {
    ++m_counter;
    PooledContacts(this, m_contacts, getModule()).release();
}

void CharacterRBCollisionDetector::onRemove() {
    clear();
}

void CharacterRBCollisionDetector::onDeactivate() {
    if (flushesOnDeactivation()) {
        clear();
        m_contacts.shrink();
    }
}

void CharacterRBCollisionDetector::clear() {
    PooledContacts(this, m_contacts, getModule()).withdraw();
}

void CharacterRBCollisionDetector::insertContactConstraint(const Point& point, const Direction& normal,
                                                           float error, int hashCode, int geometryData,
                                                           CharacterGeometry* geometry) {
    constexpr float sameNormalCosine = 0.95f;
    RigidBodyModule* const module = getModule();
    RBContactConstraint* contact = nullptr;
    // With a hash code of 0 there is no search for a twin, so such a call adds a contact each
    // time.
    if (hashCode != 0) {
        for (RBContactConstraint* earlier : m_contacts) {
            if (earlier->getDetectorHashCode() == hashCode) {
                contact = earlier;
                break;
            }
            // A cosine above 0.95 is an angle below about 18 degrees. Entries are tried in order,
            // so the first match, by code or by place, decides.
            if (earlier->getPoint().getSquaredDistanceTo(point) < square(module->getCollisionEpsilon()) &&
                normal.dot(earlier->getAxis()) > sameNormalCosine)
                return;
        }
    }

    if (!contact)
        contact = &PooledContacts(this, m_contacts, module)
                       .add(getRBElement()->getMaterial(), getCharacterElement()->getMaterial());
    fillContact(*contact, *getRBElement(), geometryData, *geometry, {point, normal, error});
    contact->setDetectorHashCode(hashCode);
    contact->setDetectorCounter(static_cast<int>(m_counter));
    contact->publishEnabled(true);
}

} // namespace vek
