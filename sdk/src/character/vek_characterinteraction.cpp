/*
 * Finds touching capsules between two character elements and keeps contact constraints for them in
 * the rigid body module. Each interaction step releases the previous contacts, filters capsule
 * pairs by their boxes, and adds a contact for each pair that findTouch reports. The contacts live
 * in one array, which is reached through a short-lived PooledContacts wrapper.
 */
#include "character/vek_characterinteraction.h"

#include "character/vek_capsulecontacts.h"
#include "character/vek_characterelement.h"
#include "vek_engine.h"
#include "vek_flushableobjectagent.h"
#include "vek_profiler.h"

namespace vek {

CharacterInteraction::CharacterInteraction() {
    RemoteDebug::createObject(this, DebugObjectType::Interaction, className());
}

// The cast is unchecked: both elements of this interaction have to be character elements.
const CharacterElement& CharacterInteraction::getCapsules1() const {
    return *static_cast<const CharacterElement*>(getElement1());
}

const CharacterElement& CharacterInteraction::getCapsules2() const {
    return *static_cast<const CharacterElement*>(getElement2());
}

// Looked up afresh before each use instead of relying on the cached pointer. The second element's
// engine serves when the first isn't inserted, and the result may be null.
void CharacterInteraction::findModule() {
    Engine* const engine =
        getElement1()->isInsertedIntoEngine() ? getElement1()->getEngine() : getElement2()->getEngine();
    m_rigidBodyModule = engine ? engine->findModule<RigidBodyModule>() : nullptr;
}

void CharacterInteraction::onInsert() {
    findModule();
}

void CharacterInteraction::onRemove() {
    clear();
}

void CharacterInteraction::onDeactivate() {
    findModule();
    // With flushing off, the contacts are kept through deactivation.
    if (!m_rigidBodyModule || m_rigidBodyModule->getDeactivationFlushing()) {
        clear();
        m_contacts.shrink();
    }
}

void CharacterInteraction::clear() {
    findModule();
    PooledContacts(this, m_contacts, m_rigidBodyModule).withdraw();
}

void CharacterInteraction::onInteract(float) {
    const ProfilerScope scope(ProfilerTask::CharacterCollision);
    findModule();
    // Comes before the null test so that old contacts are released even when there is no module.
    PooledContacts(this, m_contacts, m_rigidBodyModule).release();
    if (!m_rigidBodyModule)
        return;

    static Scratch<Array<AABB>> scratch;
    Array<AABB>& boxes2 = scratch.take();
    const Array<CharacterGeometry*>& capsules2 = getCapsules2().getGeometries();
    // The boxes must stay parallel to capsules2, since one index picks from both below.
    for (const CharacterGeometry* capsule2 : capsules2)
        boxes2.append(capsule2->getBounds(0));

    for (CharacterGeometry* capsule1 : getCapsules1().getGeometries()) {
        // Only this side gets the epsilon. Adding it to both would double the gap at which pairs
        // pass.
        const AABB box1 = capsule1->getBounds(m_rigidBodyModule->getCollisionEpsilon());
        for (unsigned index = 0; index < boxes2.getCount(); ++index)
            if (box1.intersects(boxes2[index]))
                checkCollision(capsule1, capsules2[index]);
    }
}

void CharacterInteraction::checkCollision(CharacterGeometry* geometry1, CharacterGeometry* geometry2) {
    if (const auto touch = findTouch(*geometry1, *geometry2, m_rigidBodyModule->getCollisionEpsilon()))
        insertContactConstraint(geometry1, geometry2, touch->point, touch->normal, touch->error);
}

void CharacterInteraction::insertContactConstraint(CharacterGeometry* geometry1, CharacterGeometry* geometry2,
                                                   const Point& point, const Direction& normal, float error) {
    RBContactConstraint& contact = PooledContacts(this, m_contacts, m_rigidBodyModule)
                                       .add(getCapsules1().getMaterial(), getCapsules2().getMaterial());
    // The geometries go in the same order as in findTouch, which the normal depends on.
    fillContact(contact, *geometry1, *geometry2, {point, normal, error});
}

} // namespace vek
